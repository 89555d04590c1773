/*
 * Defaults for a data structure: no clone, and a rescale that changes nothing.
 */
#include <viewgrid/Dsp_DataStruct.h>

Dsp_DataStruct::~Dsp_DataStruct() = default;
Dsp_DataStruct* Dsp_DataStruct::Clone() { return nullptr; }
float Dsp_DataStruct::GetRescaleSlope() { return 1.0f; }
float Dsp_DataStruct::GetRescaleIntercept() { return 0.0f; }
