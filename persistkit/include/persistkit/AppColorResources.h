// The default application-colours files and their schema, embedded in this library and
// found with FindResource(GetModuleHandleA(FWKS::kAppColorResourceModule),
// MAKEINTRESOURCE(id), FWKS::kAppColorResourceType).
#pragma once

namespace FWKS {

inline constexpr const char* kAppColorResourceModule = "persistkit";
inline constexpr const char* kAppColorResourceType = "XML";

inline constexpr unsigned short IDR_APPCOLORS_XML = 2312;        // "AppColors.xml", the default colours
inline constexpr unsigned short IDR_APPCOLORS_XSD = 2315;        // "appcolors.xsd", their schema
inline constexpr unsigned short IDR_APPCOLORS_MAMMO_XML = 2325;  // "AppColorsMammo.xml", mammography defaults

// The file name the documents name as their schema location: write the schema under it.
inline constexpr const char* kAppColorSchemaFileName = "appcolors.xsd";

}  // namespace FWKS
