#pragma once

#include <string_view>
#include <vector>

#include "base/types.h"
#include "common/field_val.h"

namespace vexo::sql
{

/// One assignment of a SET statement.
struct SettingChange
{
    String _name;
    FieldVal _value;

    SettingChange() = default;
    SettingChange(std::string_view name, const FieldVal & value) : _name(name), _value(value) { }
    SettingChange(std::string_view name, FieldVal && value) : _name(name), _value(std::move(value)) { }

    friend bool operator==(const SettingChange & lhs, const SettingChange & rhs)
    {
        return lhs._name == rhs._name && lhs._value == rhs._value;
    }
};

/// The assignments of a SET statement in statement order. Names match by exact
/// byte equality; the first match wins.
class SettingsChanges : public std::vector<SettingChange>
{
public:
    using std::vector<SettingChange>::vector;

    static const SettingChange * find(const SettingsChanges & changes, std::string_view name);

    const FieldVal * tryGet(std::string_view name) const;
    FieldVal * tryGet(std::string_view name);
    bool tryGet(std::string_view name, FieldVal & value) const;

    /// False (and nothing changed) when the name is present.
    bool insertSetting(std::string_view name, const FieldVal & value);
    /// Overwrites the first entry of that name, else appends.
    void setSetting(std::string_view name, const FieldVal & value);
    /// Erases the first entry of that name, keeping the order of the rest.
    bool removeSetting(std::string_view name);
};

}
