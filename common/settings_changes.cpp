/*
 * Lookups and edits of SettingsChanges all go through one linear scan, findByName, which stops at
 * the first entry whose name equals the given one byte for byte. Because every getter and editor
 * uses that scan, entries after the first with a duplicate name are never read, overwritten or
 * erased here.
 */
#include "common/settings_changes.h"

#include <algorithm>

namespace vexo::sql
{

namespace
{

// Templated on the container so a const SettingsChanges yields a const_iterator and a mutable one
// yields an iterator, from the same scan.
template <typename Changes>
auto findByName(Changes & changes, std::string_view name)
{
    return std::find_if(changes.begin(), changes.end(),
                        [&](const SettingChange & change) { return change._name == name; });
}

}

const SettingChange * SettingsChanges::find(const SettingsChanges & changes, std::string_view name)
{
    auto it = findByName(changes, name);
    // A missing name gives nullptr rather than an end iterator, so callers need no access to the
    // vector.
    return it == changes.end() ? nullptr : &*it;
}

const FieldVal * SettingsChanges::tryGet(std::string_view name) const
{
    auto it = findByName(*this, name);
    return it == end() ? nullptr : &it->_value;
}

FieldVal * SettingsChanges::tryGet(std::string_view name)
{
    auto it = findByName(*this, name);
    return it == end() ? nullptr : &it->_value;
}

bool SettingsChanges::tryGet(std::string_view name, FieldVal & value) const
{
    // Delegates to the const pointer overload; on a miss `value` keeps whatever it held before.
    const FieldVal * found = tryGet(name);
    if (!found)
        return false;
    value = *found;
    return true;
}

bool SettingsChanges::insertSetting(std::string_view name, const FieldVal & value)
{
    if (findByName(*this, name) != end())
        return false;
    // Reached only when no entry has this name, so this call never creates a duplicate.
    emplace_back(name, value);
    return true;
}

void SettingsChanges::setSetting(std::string_view name, const FieldVal & value)
{
    // Only the first entry of that name is overwritten; a later duplicate keeps its old value.
    if (FieldVal * found = tryGet(name))
        *found = value;
    else
        emplace_back(name, value);
}

bool SettingsChanges::removeSetting(std::string_view name)
{
    auto it = findByName(*this, name);
    if (it == end())
        return false;
    // vector::erase shifts the later entries down, so pointers obtained from tryGet before this
    // call no longer point at the same entries.
    erase(it);
    return true;
}

}
