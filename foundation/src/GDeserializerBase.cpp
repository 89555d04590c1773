#include <foundation/GDeserializerBase.h>

namespace FWK {

GDeserializerBase::~GDeserializerBase() = default;

}  // namespace FWK
