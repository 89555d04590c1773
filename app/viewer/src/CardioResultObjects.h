// The result objects the cardiac result windows fill for an image, made in a unit of
// their own: the text result's header declares an item array of its own, which cannot
// meet the display state's in one unit.
#pragma once

#include <memory>

class CQCAGraph;
class CVGGraph;
class CTextResult;

std::shared_ptr<CQCAGraph> MakeQCAGraph();
std::shared_ptr<CVGGraph> MakeVGGraph();
std::shared_ptr<CTextResult> MakeTextResult();
