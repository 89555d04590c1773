// Reader of a toolbar identifier document (root "ConfigID"): binds every control name to
// its command identifier, hands out automatic identifiers, and keeps the image module,
// the image resource types and the shared background and tab image identifiers as
// process-wide values (the last document read in image-button mode sets them).
#pragma once

#include <widgetkit/ZRMFC_ToolbarTypes.h>

#include <domkit/CGXML.h>

#include <cstdint>
#include <map>
#include <string>

class ZRMFC_ConfigIDTagXML {
 public:
  ZRMFC_ConfigIDTagXML();
  ZRMFC_ConfigIDTagXML(const ZRMFC_ConfigIDTagXML& other);
  ZRMFC_ConfigIDTagXML& operator=(const ZRMFC_ConfigIDTagXML& other);
  virtual ~ZRMFC_ConfigIDTagXML();

  // Reads a ConfigID root element, discarding what was read before. False when a group,
  // an item's "name" or "ID", the automatic range or (in image-button mode) an image
  // value is missing; everything readable is kept either way.
  bool o_bSerializeFromXml(XML::DOMNode* root);

  // The item element of that group, item kind and control name; null when unknown. The
  // node belongs to the parsed document, which must outlive this use.
  XML::DOMNode* o_GetNode(const std::string& group, const std::string& item, const std::string& name) const;
  // The command identifier of a control name (the first item of that name read); false,
  // with id untouched, when the name is unknown.
  bool o_GetInfosID(const std::string& name, int& id) const;
  // The name and action type of a command identifier (the last item read with it).
  bool o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const;

  int o_GetIdAutoRangeBegin() const { return m_idAutoBegin; }
  int o_GetIdAutoRangeEnd() const { return m_idAutoEnd; }

  static std::string o_GetButtonModuleRC() { return m_ButtonModuleRc; }
  static void o_SetButtonModuleRC(const std::string& module) { m_ButtonModuleRc = module; }
  static std::string o_GetRepRC(ZRMFC_eTypeImage type) { return m_repRc[Index(type)]; }
  static void o_SetRepRc(ZRMFC_eTypeImage type, const std::string& rc) { m_repRc[Index(type)] = rc; }
  static int o_GetButtonIDNorm(ZRMFC_eTypeImage type) { return m_ButtonIDNorm[Index(type)]; }
  static int o_GetButtonIDPushed(ZRMFC_eTypeImage type) { return m_ButtonIDPushed[Index(type)]; }
  static int o_GetButtonIDFocused(ZRMFC_eTypeImage type) { return m_ButtonIDFocused[Index(type)]; }
  static void o_SetButtonIDNorm(ZRMFC_eTypeImage type, int id) { m_ButtonIDNorm[Index(type)] = id; }
  static void o_SetButtonIDPushed(ZRMFC_eTypeImage type, int id) { m_ButtonIDPushed[Index(type)] = id; }
  static void o_SetButtonIDFocused(ZRMFC_eTypeImage type, int id) { m_ButtonIDFocused[Index(type)] = id; }
  static int o_GetOngletIDNorm() { return m_OngletIDNorm; }
  static int o_GetOngletIDFocused() { return m_OngletIDFocused; }
  static int o_GetOngletIDPushed() { return m_OngletIDPushed; }

 private:
  // Image types outside 0 and 1 are read as small.
  static int Index(ZRMFC_eTypeImage type) { return type == ZRMFC_IMAGE_BIG ? 1 : 0; }
  void o_Initialize();
  void o_Clean();
  bool o_bSerializeFromXml(XML::DOMNode* root, const char* group, const char* item);
  bool ReadImageValues(XML::DOMNode* buttons);

  std::map<std::string, XML::DOMNode*> m_nodes;
  std::map<std::string, int32_t> m_ids;
  std::map<int32_t, TAG_sINFOS_CMD> m_cmds;
  int32_t m_idAutoBegin;
  int32_t m_idAutoEnd;
  int32_t m_idAutoNext;

  static std::string m_ButtonModuleRc;
  static std::string m_repRc[2];
  static int32_t m_ButtonIDNorm[2];
  static int32_t m_ButtonIDPushed[2];
  static int32_t m_ButtonIDFocused[2];
  static int32_t m_OngletIDNorm;
  static int32_t m_OngletIDFocused;
  static int32_t m_OngletIDPushed;
};
