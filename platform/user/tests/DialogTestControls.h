// The small control classes of the dialog tests ("KxTestButton", "KxTestEdit",
// "KxTestStatic"), registered once for every test that uses them.
#pragma once

void RegisterDialogTestControls();
