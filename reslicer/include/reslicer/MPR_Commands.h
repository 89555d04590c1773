// The MPR command family (Dsp_FamilyMPR) travelling through the manager tree: the types
// and what their pointer and value carry. The group decides which of its windows receive
// each one; every MPR window manager interprets them.
#pragma once

#include <viewgrid/Dsp_Command.h>

enum MPR_CommandType : int {
  MPR_CmdMode = 0,             // pointer: the sender's MPR_Params (their mode and tool mode)
  MPR_CmdCurveNearest = 1,     // pointer: the sender manager; the curve point nearest the reference point changed
  MPR_CmdResetDirection = 2,   // value: Vol_Orientation (0 axial, 2 sagittal, 4 coronal, 6 acquisition, 7 last oblique)
  MPR_CmdResetAll = 3,         //
  MPR_CmdResetOblique = 4,     // the oblique planes
  MPR_CmdResetReference = 5,   // the reference windows; queued after types 3 and 4
  MPR_CmdResetStack = 6,       // the stack windows
  MPR_CmdShowLines = 7,        // value: 1 show the plane lines, 0 hide them
  MPR_CmdThickness = 8,        // pointer: the sender manager, whose slab thickness the others take
};

// The last MPR command type a window interprets.
constexpr int MPR_CmdLast = MPR_CmdThickness;
