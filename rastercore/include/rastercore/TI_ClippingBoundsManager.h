// Per-line clipping bounds of a voxel box for the volume projector: for every line y of
// every slice z, the range of x that survives the active clipping objects. One table for
// the box as set and one for the transposed box (x and y exchanged); a table is rebuilt
// from the objects only when the object manager's composite stamp has changed, and
// derived from the other orientation's table when only the orientation changed.
//
// A table for nx × ny × nz voxels holds ny × nz entries, line y of slice z at z·ny + y,
// each entry two signed 16-bit values first and last (last < first: empty line).
#pragma once

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ID.h>

class TI_ClippingObjectManager;

class TI_ClippingBoundsManager {
public:
  TI_ClippingBoundsManager();
  // Copies duplicate the tables: no two managers ever free the same one.
  TI_ClippingBoundsManager(const TI_ClippingBoundsManager& o);
  TI_ClippingBoundsManager& operator=(const TI_ClippingBoundsManager& o);
  virtual ~TI_ClippingBoundsManager();

  // A box other than the current one drops both tables: they describe the old box.
  void SetBox(TI_Box b);
  // The box in the current orientation.
  TI_Box GetBox() const;
  void SetTransposed(bool t);
  void SetSaveMemoryMode(bool on) { saveMemory = on; }
  void SetClippingObjectManager(TI_ClippingObjectManager* m) { objectManager = m; }
  TI_ClippingObjectManager* GetClippingObjectManager() const { return objectManager; }

  // The current table, first brought up to date when recompute is set; null without
  // clipping state, without active objects or after an interrupted rebuild.
  short* GetCBounds(bool recompute);

  // Narrows a table of box B's lines to the kept side of a physical plane.
  static void ClipCBoundsByPlane(const TI_Box& B, TI_3Vec plane, short* table);

protected:
  // Rebuilds the current table from the active objects; false when interrupted.
  bool CalcCBounds();
  // Derives the current table from the other orientation's.
  bool TransposeCBounds();

private:
  short*& CurrentTable() { return transposed ? transposedTable : normalTable; }
  short*& OtherTable() { return transposed ? normalTable : transposedTable; }
  TI_ID& CurrentStamp() { return transposed ? transposedStamp : normalStamp; }
  TI_ID& OtherStamp() { return transposed ? normalStamp : transposedStamp; }
  void CopyTablesFrom(const TI_ClippingBoundsManager& o);
  void FreeTables();

  TI_Box box;
  bool transposed;
  bool saveMemory;
  short* transposedTable;
  short* normalTable;
  TI_ID transposedStamp;
  TI_ID normalStamp;
  TI_ClippingObjectManager* objectManager;
};
