#include <foundation/GParameterSet.h>

#include <iterator>
#include <locale>
#include <sstream>

namespace FWK {

// ---- GValue

GParameterSet::GValue::GValue()
    : m_type(TYPE_INT), m_iValue(0), m_dValue(0.0), m_bValue(false) {}

GParameterSet::GValue& GParameterSet::GValue::operator=(const GValue& other) {
  if (this == &other) return *this;
  // Clone first, so that a failed allocation leaves this value as it was.
  std::shared_ptr<GParameterSet> nested = other.m_pValue ? other.m_pValue->Clone() : nullptr;
  m_type = other.m_type;
  m_iValue = other.m_iValue;
  m_dValue = other.m_dValue;
  m_bValue = other.m_bValue;
  m_sValue = other.m_sValue;
  m_pValue = std::move(nested);
  return *this;
}

GParameterSet::GValue::~GValue() = default;

// ---- GParameterSet

GParameterSet::GParameterSet() = default;

GParameterSet::GParameterSet(const GParameterSet& other) : GObject(other), m_values(other.m_values) {}

GParameterSet& GParameterSet::operator=(const GParameterSet& other) {
  if (this != &other) {
    // Copy construction of every value (nested sets shared), then the old content goes.
    ValueMap copy(other.m_values);
    m_values.swap(copy);
  }
  return *this;
}

GParameterSet::~GParameterSet() = default;

bool GParameterSet::IsKindOf(const char* name) const {
  return SameClassName(name, "GParameterSet") || GObject::IsKindOf(name);
}

const char* GParameterSet::GClassName() const { return "GParameterSet"; }

namespace {

void Report(EPS_ERROR_CODE* error, EPS_ERROR_CODE code) {
  if (error != nullptr) *error = code;
}

}  // namespace

const GParameterSet::GValue* GParameterSet::GetValue(const std::string& key, E_TYPE_OF_VALUE type,
                                                     unsigned int index, EPS_ERROR_CODE* error) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) {
    Report(error, EPS_KEY_NOT_FOUND);
    return nullptr;
  }
  if (index >= it->second.size()) {
    Report(error, EPS_INDEX_OUT_OF_RANGE);
    return nullptr;
  }
  const GValue& value = it->second[index];
  if (value.m_type != type) {
    Report(error, EPS_WRONG_TYPE);
    return nullptr;
  }
  Report(error, EPS_OK);
  return &value;
}

GParameterSet::ValueMap::const_iterator GParameterSet::KeyAt(unsigned int position) const {
  if (position >= m_values.size()) return m_values.end();
  // Walks the keys from the first one: a loop over all positions is quadratic.
  return std::next(m_values.begin(), position);
}

const GParameterSet::GValue* GParameterSet::GetValue(unsigned int position, unsigned int index,
                                                     EPS_ERROR_CODE* error) const {
  const auto it = KeyAt(position);
  if (it == m_values.end() || index >= it->second.size()) {
    Report(error, EPS_INDEX_OUT_OF_RANGE);
    return nullptr;
  }
  Report(error, EPS_OK);
  return &it->second[index];
}

const GParameterSet::GValue* GParameterSet::GetValue(unsigned int position, E_TYPE_OF_VALUE type,
                                                     unsigned int index, EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(position, index, error);
  if (value != nullptr && value->m_type != type) {
    Report(error, EPS_WRONG_TYPE);
    return nullptr;
  }
  return value;
}

int GParameterSet::GetIntValue(const std::string& key, unsigned int index, EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(key, TYPE_INT, index, error);
  return value ? value->m_iValue : 0;
}

double GParameterSet::GetFloatValue(const std::string& key, unsigned int index, EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(key, TYPE_DOUBLE, index, error);
  return value ? value->m_dValue : 0.0;
}

const char* GParameterSet::GetStringValue(const std::string& key, unsigned int index, EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(key, TYPE_STRING, index, error);
  return value ? value->m_sValue.c_str() : nullptr;
}

bool GParameterSet::GetBoolValue(const std::string& key, unsigned int index, EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(key, TYPE_BOOL, index, error);
  return value ? value->m_bValue : false;
}

std::shared_ptr<GParameterSet> GParameterSet::GetParameterSetValue(const std::string& key, unsigned int index,
                                                                   EPS_ERROR_CODE* error) const {
  const GValue* value = GetValue(key, TYPE_PARAMETERSET, index, error);
  return value ? value->m_pValue : std::make_shared<GParameterSet>();
}

EPS_ERROR_CODE GParameterSet::SetValue(const std::string& key, const GValue& value, unsigned int index) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return EPS_KEY_NOT_FOUND;
  ValueList& list = it->second;
  if (index < list.size()) {
    if (list[index].m_type != value.m_type) return EPS_WRONG_TYPE;
    list[index] = value;  // assignment: a nested set is stored as a clone
    return EPS_OK;
  }
  if (index == list.size()) {
    list.push_back(value);  // copy construction: a nested set is shared
    return EPS_OK;
  }
  return EPS_INDEX_OUT_OF_RANGE;
}

EPS_ERROR_CODE GParameterSet::AddValue(const std::string& key, const GValue& value) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) {
    m_values.emplace(key, ValueList(1, value));
    return EPS_OK;
  }
  ValueList& list = it->second;
  if (list.front().m_type != value.m_type) return EPS_ADD_WRONG_TYPE;
  list.push_back(value);
  return EPS_OK;
}

namespace {

GParameterSet::GValue IntValue(int v) {
  GParameterSet::GValue value;
  value.m_type = TYPE_INT;
  value.m_iValue = v;
  return value;
}

GParameterSet::GValue FloatValue(double v) {
  GParameterSet::GValue value;
  value.m_type = TYPE_DOUBLE;
  value.m_dValue = v;
  return value;
}

GParameterSet::GValue StringValue(const std::string& v) {
  GParameterSet::GValue value;
  value.m_type = TYPE_STRING;
  value.m_sValue = v;
  return value;
}

GParameterSet::GValue BoolValue(bool v) {
  GParameterSet::GValue value;
  value.m_type = TYPE_BOOL;
  value.m_bValue = v;
  return value;
}

GParameterSet::GValue SetValueOf(std::shared_ptr<GParameterSet> v) {
  GParameterSet::GValue value;
  value.m_type = TYPE_PARAMETERSET;
  value.m_pValue = std::move(v);
  return value;
}

}  // namespace

EPS_ERROR_CODE GParameterSet::SetIntValue(const std::string& key, int value, unsigned int index) {
  return SetValue(key, IntValue(value), index);
}

EPS_ERROR_CODE GParameterSet::SetFloatValue(const std::string& key, double value, unsigned int index) {
  return SetValue(key, FloatValue(value), index);
}

EPS_ERROR_CODE GParameterSet::SetStringValue(const std::string& key, const std::string& value, unsigned int index) {
  return SetValue(key, StringValue(value), index);
}

EPS_ERROR_CODE GParameterSet::SetBoolValue(const std::string& key, bool value, unsigned int index) {
  return SetValue(key, BoolValue(value), index);
}

EPS_ERROR_CODE GParameterSet::SetParameterSetValue(const std::string& key, std::shared_ptr<GParameterSet> value,
                                                   unsigned int index) {
  return SetValue(key, SetValueOf(std::move(value)), index);
}

EPS_ERROR_CODE GParameterSet::AddIntValue(const std::string& key, int value) { return AddValue(key, IntValue(value)); }

EPS_ERROR_CODE GParameterSet::AddFloatValue(const std::string& key, double value) {
  return AddValue(key, FloatValue(value));
}

EPS_ERROR_CODE GParameterSet::AddStringValue(const std::string& key, const std::string& value) {
  return AddValue(key, StringValue(value));
}

EPS_ERROR_CODE GParameterSet::AddBoolValue(const std::string& key, bool value) {
  return AddValue(key, BoolValue(value));
}

EPS_ERROR_CODE GParameterSet::AddParameterSetValue(const std::string& key, std::shared_ptr<GParameterSet> value) {
  return AddValue(key, SetValueOf(std::move(value)));
}

EPS_ERROR_CODE GParameterSet::ClearValue(const std::string& key) {
  return m_values.erase(key) > 0 ? EPS_OK : EPS_KEY_NOT_FOUND;
}

unsigned int GParameterSet::GetSize() const { return static_cast<unsigned int>(m_values.size()); }

const char* GParameterSet::GetKey(unsigned int position) const {
  const auto it = KeyAt(position);
  return it == m_values.end() ? nullptr : it->first.c_str();
}

E_TYPE_OF_VALUE GParameterSet::GetValueType(unsigned int position) const {
  const GValue* value = GetValue(position, 0, nullptr);
  // Out of range gives the number of the out-of-range code, which reads as the text type.
  return value ? value->m_type : static_cast<E_TYPE_OF_VALUE>(EPS_INDEX_OUT_OF_RANGE);
}

std::string GParameterSet::ToString(int depth) const {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  std::string indent;
  for (int i = 0; i < depth; ++i) indent += "  ";
  for (const auto& [key, list] : m_values) {
    out << indent << key << " : ";
    for (size_t i = 0; i < list.size(); ++i) {
      const GValue& value = list[i];
      if (i > 0) out << ",  ";
      switch (value.m_type) {
        case TYPE_INT:
          out << value.m_iValue;
          break;
        case TYPE_DOUBLE:
          out << value.m_dValue;
          break;
        case TYPE_STRING:
          out << '"' << value.m_sValue << '"';
          break;
        case TYPE_BOOL:
          out << (value.m_bValue ? 1 : 0);
          break;
        case TYPE_PARAMETERSET:
          // A nested set is written only in the first place, on the lines that follow.
          if (i == 0) {
            out << '\n';
            if (value.m_pValue) out << value.m_pValue->ToString(depth + 1);
          }
          break;
      }
    }
    out << '\n';
  }
  return out.str();
}

std::shared_ptr<GParameterSet> GParameterSet::Clone() const { return std::make_shared<GParameterSet>(*this); }

}  // namespace FWK
