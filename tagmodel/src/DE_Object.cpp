/*
 * Keeps an object as an owned list of heap-allocated modules, no two with the same name, plus a
 * set of private keys. Constructors call addModule to fix which modules exist; after that,
 * setModule and copyOut only copy contents between modules of equal name. Copying an object
 * rebuilds the list by name and then assigns module by module. The code-value lookups at the end
 * go from the content module to its root container and search from there, giving null or 0 when a
 * step fails.
 */
#include <tagmodel/DE_Object.h>

#include <new>

DE_Object::~DE_Object() {
  for (DE_Module* m : m_modules) delete m;
}

// The pointers in m_modules are owned, so a copy needs modules of its own: addModule makes a fresh
// one of the same name and the assignment fills it. Walking other's list also keeps the module
// order.
DE_Object::DE_Object(const DE_Object& other) : m_privateKeys(other.m_privateKeys) {
  for (const DE_Module* m : other.m_modules) {
    addModule(m->getName());
    // addModule returns nothing, so this lookup tells whether the module was created; one that
    // could not be allocated is skipped.
    if (DE_Module* mine = findModule(m->getName())) *mine = *m;
  }
}

DE_Object& DE_Object::operator=(const DE_Object& other) {
  // Without this test a self-assignment would delete the very modules it is about to read.
  if (this == &other) return *this;
  for (DE_Module* m : m_modules) delete m;
  // Must come before the addModule calls, whose findModule would otherwise read the deleted
  // modules.
  m_modules.clear();
  for (const DE_Module* m : other.m_modules) {
    addModule(m->getName());
    if (DE_Module* mine = findModule(m->getName())) *mine = *m;
  }
  m_privateKeys = other.m_privateKeys;
  return *this;
}

// A name already in the list is ignored, which keeps names unique and makes the first match in
// findModule the only one.
void DE_Object::addModule(E_DE_MODULE_NAME name) {
  if (findModule(name)) return;
  DE_Module* module = nullptr;
  switch (name) {
    case DE_MODULE_PATIENT: module = new (std::nothrow) DE_Patient; break;
    case DE_MODULE_GENERAL_STUDY: module = new (std::nothrow) DE_GeneralStudy; break;
    case DE_MODULE_GENERAL_SERIES: module = new (std::nothrow) DE_GeneralSeries; break;
    case DE_MODULE_SR_DOCUMENT_SERIES: module = new (std::nothrow) DE_SrDocumentSeries; break;
    case DE_MODULE_GENERAL_EQUIPMENT: module = new (std::nothrow) DE_GeneralEquipment; break;
    case DE_MODULE_SR_DOCUMENT_GENERAL: module = new (std::nothrow) DE_SrDocumentGeneral; break;
    case DE_MODULE_SR_DOCUMENT_CONTENT: module = new (std::nothrow) DE_SrDocumentContent; break;
    case DE_MODULE_SOP_COMMON: module = new (std::nothrow) DE_SopCommon; break;
    case DE_MODULE_FRAME_OF_REFERENCE: module = new (std::nothrow) DE_FrameOfReference; break;
    case DE_MODULE_IMAGE: module = new (std::nothrow) DE_ModuleImage; break;
    case DE_MODULE_IMAGE_PIXEL: module = new (std::nothrow) DE_ImagePixel; break;
    case DE_MODULE_IMAGE_BOX_PRESENTATION: module = new (std::nothrow) DE_ImageBoxPresentation; break;
    case DE_MODULE_VIEW_CODE_SEQUENCE: module = new (std::nothrow) DE_ViewCodeSequence; break;
  }
  // Null means a name with no case above or a failed allocation; both leave the list as it was.
  if (!module) return;
  try {
    // The list owns the module only once push_back succeeds. If growing the list throws, the
    // module has to be deleted here or it would leak.
    m_modules.push_back(module);
  } catch (const std::bad_alloc&) {
    delete module;
  }
}

DE_Module* DE_Object::findModule(E_DE_MODULE_NAME name) const {
  for (DE_Module* m : m_modules)
    if (m->getName() == name) return m;
  return nullptr;
}

// The object keeps ownership of the module, and the pointer dies with the object or when another
// object is assigned to it.
const DE_Module* DE_Object::getModuleByIndex(unsigned int index) const {
  return index < m_modules.size() ? m_modules[index] : nullptr;
}

// Overwrites the contents of the module with the same name and never adds one, so its address and
// index stay the same.
E_DE_ERROR_CODE DE_Object::setModule(const DE_Module& module) {
  DE_Module* mine = findModule(module.getName());
  if (!mine) return DE_ERR_NOT_FOUND;
  *mine = module;
  return DE_OK;
}

// Empties the modules but leaves them in the list, so setModule still finds them afterwards.
void DE_Object::clear() {
  for (DE_Module* m : m_modules) m->clear();
}

DE_ClassicObject::DE_ClassicObject() {
  addModule(DE_MODULE_PATIENT);
  addModule(DE_MODULE_GENERAL_STUDY);
}
DE_ClassicObject::~DE_ClassicObject() = default;

DE_Image::DE_Image() {
  addModule(DE_MODULE_GENERAL_SERIES);
  addModule(DE_MODULE_IMAGE);
  addModule(DE_MODULE_SOP_COMMON);
}
DE_Image::~DE_Image() = default;

DE_ImageBoxPixelPresentation::DE_ImageBoxPixelPresentation() {
  addModule(DE_MODULE_IMAGE_BOX_PRESENTATION);
  addModule(DE_MODULE_IMAGE_PIXEL);
}
DE_ImageBoxPixelPresentation::~DE_ImageBoxPixelPresentation() = default;

DE_BasicTextSr::DE_BasicTextSr() {
  for (E_DE_MODULE_NAME name : {DE_MODULE_SR_DOCUMENT_SERIES, DE_MODULE_GENERAL_EQUIPMENT,
                                DE_MODULE_SR_DOCUMENT_GENERAL, DE_MODULE_SR_DOCUMENT_CONTENT, DE_MODULE_SOP_COMMON,
                                DE_MODULE_GENERAL_SERIES})
    addModule(name);
}
DE_BasicTextSr::~DE_BasicTextSr() = default;

// A null target, or a module this object lacks, leaves the caller's module untouched.
void DE_BasicTextSr::copyOut(E_DE_MODULE_NAME name, DE_Module* module) const {
  if (!module) return;
  if (const DE_Module* mine = findModule(name)) *module = *mine;
}

void DE_BasicTextSr::getSrDocumentSeriesModule(DE_SrDocumentSeries* module) const {
  copyOut(DE_MODULE_SR_DOCUMENT_SERIES, module);
}
void DE_BasicTextSr::getSrDocumentGeneralModule(DE_SrDocumentGeneral* module) const {
  copyOut(DE_MODULE_SR_DOCUMENT_GENERAL, module);
}
void DE_BasicTextSr::getSrDocumentContentModule(DE_SrDocumentContent* module) const {
  copyOut(DE_MODULE_SR_DOCUMENT_CONTENT, module);
}
void DE_BasicTextSr::getGeneralEquipement(DE_GeneralEquipment* module) const {
  copyOut(DE_MODULE_GENERAL_EQUIPMENT, module);
}
void DE_BasicTextSr::getGeneralSeries(DE_GeneralSeries* module) const { copyOut(DE_MODULE_GENERAL_SERIES, module); }

DE_MammographyCadSr::~DE_MammographyCadSr() = default;

const DE_ContentItem* DE_MammographyCadSr::getContentItemByCodeValue(const char* code) const {
  const DE_Module* module = findModule(DE_MODULE_SR_DOCUMENT_CONTENT);
  if (!module) return nullptr;
  const DE_ContainerContentItem* root = nullptr;
  if (module->getAttributeValue(DE_ConceptNameCodeSequence, root) != DE_OK || !root) return nullptr;
  const DE_ContentItem* item = nullptr;
  // Needed only to make the call; the relationship found is not used.
  E_DE_RELATIONSHIP_TYPE relationship;
  return root->getContentItemByCodeValue(code, item, relationship) == DE_OK ? item : nullptr;
}

// A result of 0 stands both for no item with this code and for an item without children.
unsigned int DE_MammographyCadSr::getNumberOfImageInLibrary() const {
  const DE_ContentItem* library = getContentItemByCodeValue("111028");
  return library ? library->getNumberOfContentItems() : 0;
}

const DE_ContentItem* DE_MammographyCadSr::getImageInLibraryByIndex(unsigned int index) const {
  const DE_ContentItem* library = getContentItemByCodeValue("111028");
  const DE_ContentItem* item = nullptr;
  return library && library->getContentItemByIndex(index, item) == DE_OK ? item : nullptr;
}

unsigned int DE_MammographyCadSr::getNumberOfCad() const {
  const DE_ContentItem* summary = getContentItemByCodeValue("111017");
  return summary ? summary->getNumberOfContentItems() : 0;
}

// Takes the same path as getImageInLibraryByIndex under another code; an index the item rejects
// gives null.
const DE_ContentItem* DE_MammographyCadSr::getCadByIndex(unsigned int index) const {
  const DE_ContentItem* summary = getContentItemByCodeValue("111017");
  const DE_ContentItem* item = nullptr;
  return summary && summary->getContentItemByIndex(index, item) == DE_OK ? item : nullptr;
}
