// The value types of the settings database client: its exception, the outcome of a
// statement without rows, bound values and stored result sets.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nVARNBaseEmbedded {

// A failed statement or connection: the server's error number and its message text.
class CQueryException : public std::exception {
 public:
  CQueryException(int code, std::string message) : m_nCode(code), m_strMessage(std::move(message)) {}
  const char* what() const noexcept override { return m_strMessage.c_str(); }

  int m_nCode;
  std::string m_strMessage;
};

// What a statement without rows did: rows affected, then the key an auto-increment
// insert produced (0 when none).
struct ResultatRequete {
  int32_t m_nNbLignesAffectees = 0;
  int32_t m_nIdGenere = 0;
};

// One bound value: SQL NULL, an integer, a real or a text.
class Param {
 public:
  Param() = default;
  Param(std::nullptr_t) {}
  Param(int v) : m_value(static_cast<long long>(v)) {}
  Param(unsigned v) : m_value(static_cast<long long>(v)) {}
  Param(long v) : m_value(static_cast<long long>(v)) {}
  Param(long long v) : m_value(v) {}
  Param(unsigned long v) : m_value(static_cast<long long>(v)) {}
  Param(double v) : m_value(v) {}
  Param(float v) : m_value(static_cast<double>(v)) {}
  Param(const char* v) { if (v) m_value = std::string(v); }
  Param(std::string v) : m_value(std::move(v)) {}
  Param(const std::optional<std::string>& v) { if (v) m_value = *v; }

  using Value = std::variant<std::monostate, long long, double, std::string>;
  const Value& Get() const { return m_value; }

 private:
  Value m_value;
};
using Params = std::vector<Param>;

// The rows of a query, read completely: one text per column, null for SQL NULL.
class CResultSet {
 public:
  CResultSet(size_t columns) : m_columns(columns) {}
  size_t Columns() const { return m_columns; }
  uint64_t RowCount() const { return m_rows.size(); }
  void AddRow(std::vector<std::optional<std::string>> row);
  // The next row as nul-terminated texts (null entries for NULL), or null past the end.
  char** Next();

 private:
  size_t m_columns;
  std::vector<std::vector<std::optional<std::string>>> m_rows;
  size_t m_next = 0;
  std::vector<char*> m_current;
};

}  // namespace nVARNBaseEmbedded
