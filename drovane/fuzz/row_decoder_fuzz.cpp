// Fuzzes the row image decoder: the input is split into column types,
// metadata, bitmaps and row data, as a table-map and a rows event give them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "dump/row_decoder.h"
#include "dump/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t columns = data[0] % 16 + 1;
  const size_t metaSize = data[1] % 32;
  const bool isUpdate = data[2] & 1;
  std::span<const uint8_t> rest(data + 3, size - 3);
  const size_t bitmap = (columns + 7) / 8;
  if (rest.size() < columns + metaSize + 2 * bitmap) return 0;

  dump::TableColumns table;
  if (!dump::ParseTableColumns(rest.subspan(0, columns), rest.subspan(columns, metaSize), table).ok()) return 0;
  rest = rest.subspan(columns + metaSize);
  dump::RowsEventData event;
  event.columnCount = static_cast<uint32_t>(columns);
  event.presentBitmap = rest.subspan(0, bitmap);
  event.afterBitmap = rest.subspan(bitmap, bitmap);
  event.isUpdate = isUpdate;
  event.rows = rest.subspan(2 * bitmap);

  std::vector<dump::RowImage> images;
  if (!dump::DecodeRows(table, event, images).ok()) return 0;
  std::string text;
  for (const auto& image : images)
    for (size_t j = 0; j < image.size(); ++j) dump::AppendValueText(image[j], table.columns[j].type, j % 2, text);
  return 0;
}
