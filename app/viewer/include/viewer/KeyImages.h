// Key images: the user's marks on the images of the shown study, the queries over the
// marked images, and the key object selection document made from them, saved to a new
// file of the private temporary folder, posted to the image server and always deleted.
// User-interface thread only; marked images count only while they are loaded and not
// being reloaded.
#pragma once

#include <imagebank/KeyObjectTitles.h>

#include <functional>
#include <string>
#include <vector>

class CVARNExamen;
class CVARNKO;
class CViewerImage;

namespace viewer {

// One entry of the key-object titles (index 0 to 10) or the default title.
struct KeyObjectTitle {
  std::string codeValue;
  std::string codingScheme;
  std::string codeMeaning;
};
using ::kKeyObjectTitleCount;
// The title of an index, a row of the image library's title table (kKeyObjectTitles): code
// 113000 + index ("113037" for 10), scheme "DCM", the translated meaning; a negative (or
// unknown) index gives "113000", "DCM", "Of Interest" untranslated.
KeyObjectTitle GetKeyObjectTitle(int index);

// The mark toggled on the active image; false (nothing changed) without series or image.
bool ToggleKeyImageMark(CViewerImage* image);

// Over every series of the study (series order, then image order).
CViewerImage* FindFirstMarkedImage(const CVARNExamen* study);
bool CollectMarkedImages(const CVARNExamen* study, std::vector<CViewerImage*>& images);
bool CollectSerieMarkedImages(const CVARNExamen* study, int seriesIndex, std::vector<CViewerImage*>& images);
// True when a series that does not come from the image server holds a marked image.
bool HasMarkedImageOutsideServer(const CVARNExamen* study);
void ClearKeyImageMarks(CVARNExamen* study);
// Among the images shown in the layout cells, the one marked when exactly one is.
CViewerImage* FindSingleKeyImage(const std::vector<CViewerImage*>& shownImages);

// The application's key-object switch: off at start; while off CreateKeySeries returns at
// once.
void SetKeyObjectSwitch(bool on);
bool IsKeyObjectSwitchOn();

// What the title dialog answers: the title index, the author and the description.
struct KeyObjectChoice {
  int titleIndex = 0;
  std::string author;
  std::string description;
};
// Shows the title dialog with the index preselected; false when cancelled.
using KeyObjectDialog = std::function<bool(int preselectedIndex, KeyObjectChoice& choice)>;

// Fills the document: title, observer, description, template, the patient and study of
// the first marked image, then per series of the study with marked images one evidence
// item and one reference per image. False when no marked image is there.
bool FillKeyObjectDocument(const CVARNExamen* study, const KeyObjectChoice& choice, CVARNKO& document);

enum class KeyObjectOutcome {
  SwitchOff,
  NoMarkedImage,
  MarkedOutsideServer,
  Cancelled,
  NotWritten,    // no temporary file could be made or written
  NoIdentity,    // the program or system version text could not be made: nothing sent
  UploadFailed,  // the server did not take the file (the user was told why)
  Uploaded,
};

struct KeyObjectReport {
  KeyObjectOutcome outcome = KeyObjectOutcome::SwitchOff;
  std::string path;   // the temporary file the document was written to (deleted since)
  std::string error;  // the upload's or the writing's reason
};

// The key-object document flow of the commands 16180, 16298, 16299 and the message 1344:
// checks of the marks, the dialog, the document, its file in the private temporary
// folder (created there exclusively), the upload to the current image server; the file
// is deleted whatever happens.
KeyObjectReport CreateKeySeries(const CVARNExamen* study, int titleIndex, const KeyObjectDialog& dialog);

}  // namespace viewer
