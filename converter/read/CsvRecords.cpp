#include "converter/read/CsvRecords.h"

#include <algorithm>

namespace pathtree::converter {

namespace {

// The line of the record, from 0, on which the byte at `at` stands.
std::size_t LineAt(std::string_view record, std::size_t at) {
  return static_cast<std::size_t>(std::count(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string FieldName(std::size_t field) { return "CSV field " + std::to_string(field); }

// Reads the quoted field that begins at `at` into field, and gives where it ends.
std::size_t ReadQuoted(std::string_view record, std::size_t at, std::size_t number, std::string& field) {
  const std::size_t opening = at++;
  for (;;) {
    const std::size_t quote = record.find('"', at);
    if (quote == std::string_view::npos)
      throw MalformedCsv(LineAt(record, opening), FieldName(number) + " opens a quote that does not close");
    field.append(record.substr(at, quote - at));
    at = quote + 1;
    if (at < record.size() && record[at] == '"') {
      field.push_back('"');
      ++at;
      continue;
    }
    if (at < record.size() && record[at] != ',')
      throw MalformedCsv(LineAt(record, at), FieldName(number) + " has text after its closing quote");
    return at;
  }
}

// Reads the field that begins at `at`, up to the next comma, into field, and gives where it ends.
std::size_t ReadUnquoted(std::string_view record, std::size_t at, std::size_t number, std::string& field) {
  const std::size_t end = std::min(record.find(',', at), record.size());
  const std::string_view text = record.substr(at, end - at);
  if (const std::size_t quote = text.find('"'); quote != std::string_view::npos)
    throw MalformedCsv(LineAt(record, at + quote),
                       FieldName(number) + " holds a quote but is not quoted (quote the field, and double the quote)");
  field.assign(text);
  return end;
}

}  // namespace

CsvCodeAndLabel CsvFieldReader::Read(std::string_view record) {
  CsvCodeAndLabel read;
  std::size_t at = 0;
  for (std::size_t number = 1;; ++number) {
    std::string& field = number == 1 ? code_ : number == 2 ? label_ : other_;
    field.clear();
    at = at < record.size() && record[at] == '"' ? ReadQuoted(record, at, number, field)
                                                 : ReadUnquoted(record, at, number, field);
    if (number == 1) read.code = code_;
    if (number == 2) read.label = label_;
    if (at == record.size()) return read;
    ++at;  // the comma
  }
}

void AppendCsvField(std::string_view text, std::string& out) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace pathtree::converter
