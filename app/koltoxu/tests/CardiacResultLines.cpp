// The lines of an image's cardiac result text, for the cardiac tools' test (a unit of its
// own: the result text's header cannot meet the viewer image's in one unit).
#include <presentation/CTextResult.h>
#include <presentation/CardioResultHost.h>

#include <array>
#include <string>
#include <vector>

std::vector<std::array<std::string, 3>> KxCardiacResultLines(ICardioResultImage* result) {
  std::vector<std::array<std::string, 3>> lines;
  if (!result) return lines;
  const CGInfoTextArray& texts = result->GetTextResult().lines;
  for (INT_PTR i = 0; i < texts.GetSize(); ++i)
    if (const CGInfoText* line = texts.GetAt(i))
      lines.push_back({line->m_aText[0].m_strText, line->m_aText[1].m_strText, line->m_aText[2].m_strText});
  return lines;
}
