// Ejecting the medium of a CD or removable drive (the tree bar's "Eject CD" button).
#pragma once

// Locks, dismounts and ejects the medium of drive `driveLetter`; false (with a diagnostic
// line) when the drive is neither a CD nor removable, or its volume cannot be locked.
bool EjectMedia(char driveLetter);
