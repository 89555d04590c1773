/*
 * Creates each result object with its default constructor here, where the class headers are
 * included, so callers need only forward declarations.
 */
#include "CardioResultObjects.h"

#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>

std::shared_ptr<CQCAGraph> MakeQCAGraph() { return std::make_shared<CQCAGraph>(); }
std::shared_ptr<CVGGraph> MakeVGGraph() { return std::make_shared<CVGGraph>(); }
std::shared_ptr<CTextResult> MakeTextResult() { return std::make_shared<CTextResult>(); }
