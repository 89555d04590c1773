// Layouts the viewer remembers: the last grids and film-composer values, series grids
// and zoom-following per modality, image grids and bilinear zoom per modality and image
// type, and the magnifier per layout.
#pragma once

#include <corekit/nsModality.h>

#include <string>

bool DbGetLastLayouts(int& imageRows, int& imageColumns, int& seriesRows, int& seriesColumns);
bool DbSetLastImageLayout(int columns, int rows);
bool DbSetLastSeriesLayout(int columns, int rows);
bool DbGetFilmComposerPlacement(int& x, int& y, int& width, int& height);
bool DbSetFilmComposerPlacement(int x, int y, int width, int height);
bool DbGetDrawBoundingBox();
bool DbSetDrawBoundingBox(bool flag);
bool DbGetAddImagesFrequency(int& frequency);
bool DbSetAddImagesFrequency(int frequency);

bool DbGetModalityCode(const std::string& modality, int& code);
bool DbInsertModality(const std::string& modality, int& code);
bool DbGetModalityPresetsCode(int modalityCode, int& presetsCode);
bool DbGetModalitySeriesLayout(const std::string& modality, int& columns, int& rows);
bool DbGetModalitySeriesLayoutByCode(nsModality::E_MODALITIES modality, int& columns, int& rows);
bool DbSaveModalitySeriesLayout(const std::string& modality, int columns, int rows);
bool DbGetZoomFollowingCoefficient(nsModality::E_MODALITIES modality, float& coefficient);
bool DbSetZoomFollowingCoefficient(nsModality::E_MODALITIES modality, float coefficient);

bool DbGetImageTypeLayout(const std::string& modality, const std::string& imageType, int& columns, int& rows);
bool DbGetImageTypePresetsCode(int modalityCode, const std::string& imageType, int& code);
bool DbSaveImageTypeLayout(const std::string& modality, const std::string& imageType, int columns, int rows);
bool DbGetZoomTypePresetsCode(int modalityCode, const std::string& imageType, int& code);
bool DbGetUseBilinearZoom(const std::string& modality, const std::string& imageType, bool& flag);
bool DbSetUseBilinearZoom(const std::string& modality, const std::string& imageType, bool flag);

bool DbGetMagnifierSettings(int x, int y, int& size, float& zoomFactor);
void DbSetMagnifierSettings(int x, int y, int size, float zoomFactor);

// The image type as stored: every backslash (the separator of its values) removed.
std::string StoredImageType(const std::string& imageType);
