// The general typed key/value store: each key holds an ordered list of one or more values
// of type int, double, text, bool or a nested parameter set. Keys are ordered byte-wise.
// Nothing throws for a missing key, a wrong index or a wrong type: the operations report
// an EPS_ERROR_CODE. Not locked: concurrent writers are serialised by the owner.
#pragma once

#include <foundation/GObject.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FWK {

enum E_TYPE_OF_VALUE : int32_t {
  TYPE_INT = 0,
  TYPE_DOUBLE = 1,
  TYPE_STRING = 2,
  TYPE_BOOL = 3,
  TYPE_PARAMETERSET = 4,
};

enum EPS_ERROR_CODE : int32_t {
  EPS_OK = 0,
  EPS_KEY_NOT_FOUND = 1,
  EPS_INDEX_OUT_OF_RANGE = 2,  // the index, or the key position, is out of range
  EPS_WRONG_TYPE = 3,          // the value at that index has another type
  EPS_ADD_WRONG_TYPE = 5,      // an Add with a type other than the key's first value
};

class GParameterSet : public GObject {
 public:
  // One value. Copy construction shares a nested set; assignment stores a clone of it.
  class GValue {
   public:
    GValue();
    GValue(const GValue& other) = default;
    GValue& operator=(const GValue& other);
    ~GValue();

    E_TYPE_OF_VALUE m_type;
    int32_t m_iValue;
    double m_dValue;
    bool m_bValue;
    std::shared_ptr<GParameterSet> m_pValue;  // when the type is TYPE_PARAMETERSET
    std::string m_sValue;                     // when the type is TYPE_STRING
  };

  GParameterSet();
  // Copies every key with its values; nested sets are shared with other.
  GParameterSet(const GParameterSet& other);
  GParameterSet& operator=(const GParameterSet& other);
  ~GParameterSet() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // Readers: the value at index of key, or the failure result (0, 0.0, null, false, a new
  // empty set) with code 1 (no key), 2 (no such index) or 3 (another type) stored in error
  // when given.
  int GetIntValue(const std::string& key, unsigned int index = 0, EPS_ERROR_CODE* error = nullptr) const;
  double GetFloatValue(const std::string& key, unsigned int index = 0, EPS_ERROR_CODE* error = nullptr) const;
  // Valid until the key's list of values changes.
  const char* GetStringValue(const std::string& key, unsigned int index = 0, EPS_ERROR_CODE* error = nullptr) const;
  bool GetBoolValue(const std::string& key, unsigned int index = 0, EPS_ERROR_CODE* error = nullptr) const;
  // The stored nested set itself (shared, not copied).
  std::shared_ptr<GParameterSet> GetParameterSetValue(const std::string& key, unsigned int index = 0,
                                                      EPS_ERROR_CODE* error = nullptr) const;

  // Set: 1 when the key is absent; 3 when the value at index has another type; replaces
  // the value at an existing index, appends at index == number of values, 2 beyond that.
  EPS_ERROR_CODE SetIntValue(const std::string& key, int value, unsigned int index);
  EPS_ERROR_CODE SetFloatValue(const std::string& key, double value, unsigned int index);
  EPS_ERROR_CODE SetStringValue(const std::string& key, const std::string& value, unsigned int index);
  EPS_ERROR_CODE SetBoolValue(const std::string& key, bool value, unsigned int index);
  // Over an existing value the set is stored as a clone; appended, it is shared.
  EPS_ERROR_CODE SetParameterSetValue(const std::string& key, std::shared_ptr<GParameterSet> value,
                                      unsigned int index);

  // Add: creates the key with this value, or appends it; 5 when the key's first value has
  // another type.
  EPS_ERROR_CODE AddIntValue(const std::string& key, int value);
  EPS_ERROR_CODE AddFloatValue(const std::string& key, double value);
  EPS_ERROR_CODE AddStringValue(const std::string& key, const std::string& value);
  EPS_ERROR_CODE AddBoolValue(const std::string& key, bool value);
  EPS_ERROR_CODE AddParameterSetValue(const std::string& key, std::shared_ptr<GParameterSet> value);

  // Removes the key with all its values; 1 when it is absent.
  EPS_ERROR_CODE ClearValue(const std::string& key);
  // The number of keys.
  unsigned int GetSize() const;
  // The key at position in key order, or null; valid while the key exists.
  const char* GetKey(unsigned int position) const;
  // The type of the first value of the key at position; 2 when position is out of range.
  E_TYPE_OF_VALUE GetValueType(unsigned int position) const;
  // One line per key: indent, key, " : ", the values separated by ",  ".
  std::string ToString(int depth) const;
  // A new set with a copy of every key and value; nested sets are shared with this set.
  std::shared_ptr<GParameterSet> Clone() const;

 protected:
  using ValueList = std::vector<GValue>;
  using ValueMap = std::map<std::string, ValueList>;

  // The value at index of key when it has the given type, or null with the error code.
  const GValue* GetValue(const std::string& key, E_TYPE_OF_VALUE type, unsigned int index,
                         EPS_ERROR_CODE* error) const;
  // The value at index of the key at position, whatever its type, or null.
  const GValue* GetValue(unsigned int position, unsigned int index, EPS_ERROR_CODE* error) const;
  // The value at index of the key at position when it has the given type, or null.
  const GValue* GetValue(unsigned int position, E_TYPE_OF_VALUE type, unsigned int index,
                         EPS_ERROR_CODE* error) const;
  EPS_ERROR_CODE SetValue(const std::string& key, const GValue& value, unsigned int index);
  EPS_ERROR_CODE AddValue(const std::string& key, const GValue& value);

 private:
  ValueMap::const_iterator KeyAt(unsigned int position) const;

  ValueMap m_values;
};

}  // namespace FWK
