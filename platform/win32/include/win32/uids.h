// New DICOM UIDs, the one generator of the system. A UID is the prefix (the site root and
// a branch), a dot and one number that never repeats: it packs a per-UID counter, the
// process id, the second at which the process began making UIDs and a node value of the
// machine (from its machine id, /etc/machine-id). No name of the machine is looked up, so
// an offline machine whose host name does not resolve makes UIDs at full speed; the
// number is unique across the threads and processes of a machine, and across machines as
// far as their node values differ (32 bits of node under a prefix of at most 28
// characters, down to 2 bits under the longest prefix it takes).
#pragma once

#include <cstddef>
#include <string>

// Room the packed number needs at the least: a dot and 26 digits.
constexpr size_t KX_UID_MIN_UNIQUE_ROOM = 27;
// Room a random number needs at the least: a dot and 6 digits.
constexpr size_t KX_UID_MIN_ROOM = 7;

// *uid := prefix + "." + the unique number, at most 64 characters. False, *uid
// unchanged, when the prefix is no UID (digits and dots, components without leading
// zeros) or leaves fewer than KX_UID_MIN_UNIQUE_ROOM characters (a site root of more than
// 33 characters under a branch of 4).
bool KxNewDicomUid(const std::string& prefix, std::string& uid);

// For prefixes too long for the packed number: prefix + "." + random digits from the
// system's random source filling the room to 64 characters (at most 38), which repeat only
// by chance (15 digits under a prefix of 48). False, *uid unchanged, when the prefix is no
// UID or leaves fewer than KX_UID_MIN_ROOM characters.
bool KxNewRandomDicomUid(const std::string& prefix, std::string& uid);

// True when the text is a UID of at most 64 characters: components of digits separated
// by single dots, none empty and none with a leading zero.
bool KxIsValidUid(const std::string& text);

// The node value of this machine that the UIDs carry (its machine id, hashed; a random
// value per process when the machine has none).
unsigned long KxUidNode();
