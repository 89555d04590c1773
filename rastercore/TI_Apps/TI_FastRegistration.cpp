// Landmark registration by singular-value decomposition (two symmetric eigen-
// decompositions and a sign search) and volume registration by exhaustive overlap
// search of thresholded masks, coarse then fine.
#include <win32/cnumbers.h>
#include <rastercore/TI_FastRegistration.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>
#include <win32/diagnostics.h>

namespace {

using M3 = float[3][3];

// out must not be the same array as a or b, since it is written while both are still being read.
void Mul(const M3 a, const M3 b, M3 out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += a[i][k] * b[k][j];
      out[i][j] = s;
    }
}

void Transpose(const M3 a, M3 out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[j][i];
}

void ToM3(const TI_Mat& m, M3 out) {
  // The rotation occupies the first three columns of rows 0 to 2 in a row-major 4 by 4 matrix; the
  // translation is in elements 12 to 14.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = m.m[4 * i + j];
}

TI_Mat FromM3(const M3 a) {
  TI_Mat m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = a[i][j];
  return m;
}

float Det(const M3 a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Overlap box volume of two grids when b's voxel 0 lies on a's voxel `offset`.
long OverlapVolume(const int* na, const int* nb, const int* offset) {
  long v = 1;
  for (int k = 0; k < 3; ++k) {
    const int x = offset[k];
    // Overlap along one axis. With na 10 and nb 6, offset -2 gives min(4, 10) = 4 and offset 7
    // gives min(3, 6) = 3. Zero or less on one axis means the grids do not meet.
    const long e = x < 0 ? std::min(nb[k] + x, na[k]) : std::min(na[k] - x, nb[k]);
    if (e <= 0) return 0;
    v *= e;
  }
  return v;
}

struct Best {
  // A score must exceed 0 to be taken, so an offset without common bits never replaces the
  // starting one.
  float score = 0.0f;
  int offset[3] = {0, 0, 0};
};

// Scores every offset of mask a on mask b in the ranges; among equal scores the first
// to arrive wins.
void Search(TI_RealBitVol* a, TI_RealBitVol* b, const int* lo, const int* hi, long minVolume, Best* best) {
  const int* na = a->GetDims();
  const int* nb = b->GetDims();
#pragma omp parallel for schedule(static)
  for (int z = lo[2]; z <= hi[2]; ++z) {
    float bestScore;
    int bx, by, bz;
#pragma omp critical(TI_FastRegisterBest)
    {
      // A private copy of the best score lets most offsets be rejected without the lock. It can
      // only lag behind the shared score, which costs an extra lock but loses no candidate.
      bestScore = best->score;
      bx = best->offset[0];
      by = best->offset[1];
      bz = best->offset[2];
    }
    KxDiagnosticAt(KxLevel::Trace, "i = %d (%d, %d, %d)      \r", z, bx, by, bz);
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const int off[3] = {x, y, z};
        const long volume = OverlapVolume(nb, na, off);
        // Tiny overlaps are excluded because the score is a density: a single shared voxel set in
        // both masks would already score 1.
        if (volume <= 0 || volume < minVolume) continue;
        const unsigned overlap = b->CountOverlapBits(a, x, y, z);
        const float score = static_cast<float>(overlap) / static_cast<float>(volume);
        if (!(score > bestScore)) continue;
#pragma omp critical(TI_FastRegisterBest)
        {
          // Tested again under the lock, as another thread may have stored a better score since
          // the copy was made.
          if (score > best->score) {
            best->score = score;
            best->offset[0] = x;
            best->offset[1] = y;
            best->offset[2] = z;
            KxDiagnosticAt(KxLevel::Trace, "i=%d, j = %d, k = %d, overlap = %g, volume = %d, score = %g\n", z, y, x,
                        static_cast<double>(overlap), static_cast<int>(volume), static_cast<double>(score));
          }
          bestScore = best->score;
        }
      }
  }
}

}  // namespace

// Finds the rigid motion that best maps the source points onto the target points, for row vectors:
// p * R + t. One or two points give a translation only, and a count of zero or less returns a
// default matrix.
TI_Mat TI_CalcRegistrationTrans(TI_3Vec* source, TI_3Vec* target, int count) {
  if (count <= 0) return TI_Mat();
  float cA[4] = {0, 0, 0, 0}, cB[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) {
      cA[k] += source[i].Ptr()[k];
      cB[k] += target[i].Ptr()[k];
    }
  for (int k = 0; k < 4; ++k) {
    cA[k] /= static_cast<float>(count);
    cB[k] /= static_cast<float>(count);
  }
  M3 R = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (count > 2) {
    M3 H = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < count; ++i) {
      float a[3], b[3];
      for (int k = 0; k < 3; ++k) {
        a[k] = source[i].Ptr()[k] - cA[k];
        b[k] = target[i].Ptr()[k] - cB[k];
      }
      // H sums the products of the centred pairs. Removing the centroids first separates the
      // rotation from the translation.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) H[r][c] += a[r] * b[c];
    }
    M3 Ht, HtH, HHt;
    Transpose(H, Ht);
    Mul(Ht, H, HtH);
    Mul(H, Ht, HHt);
    float valuesV[3], valuesU[3];
    TI_Mat vecV, vecU;
    // The eigenvectors of HtH and HHt are the two sets of singular vectors of H, but each comes
    // with an arbitrary sign. The search below looks for signs that fit together.
    FromM3(HtH).Diagonalize(valuesV, &vecV);
    FromM3(HHt).Diagonalize(valuesU, &vecU);
    M3 U, V;
    ToM3(vecU, U);
    ToM3(vecV, V);
    // Tolerances relative to the largest singular value, so that landmarks in
    // millimetres are judged as points in unit coordinates would be.
    const float scale = std::max(1.0f, std::sqrt(std::max({std::fabs(valuesU[0]), std::fabs(valuesU[1]),
                                                          std::fabs(valuesU[2])})));
    // Bits 0 to 2 negate rows of U and bits 3 to 5 rows of V. 43 is 101011 in binary and negates
    // rows 0 and 1 of U and rows 0 and 2 of V. Each pattern negates an even number of rows per
    // matrix, so neither determinant changes sign.
    static const int kPatterns[16] = {0, 3, 5, 6, 24, 27, 29, 30, 40, 43, 45, 46, 48, 51, 53, 54};
    M3 Us, Vs;
    for (int p : kPatterns) {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          Us[r][c] = (p >> r) & 1 ? -U[r][c] : U[r][c];
          Vs[r][c] = (p >> (r + 3)) & 1 ? -V[r][c] : V[r][c];
        }
      M3 Vst, UH, D;
      Transpose(Vs, Vst);
      Mul(Us, H, UH);
      // With matching signs this product is diagonal and holds the singular values, which are not
      // negative.
      Mul(UH, Vst, D);
      bool diagonal = true;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          if (r == c && D[r][c] < -0.0001f * scale) diagonal = false;
          if (r != c && std::fabs(D[r][c]) > 0.01f * scale) diagonal = false;
        }
      if (diagonal) break;
    }
    M3 Ust;
    Transpose(Us, Ust);
    Mul(Ust, Vs, R);
    if (Det(R) < 0.0f) {
      // A reflection is no rigid motion: turn the axis of the smallest singular value.
      for (int c = 0; c < 3; ++c) Us[0][c] = -Us[0][c];
      Transpose(Us, Ust);
      Mul(Ust, Vs, R);
    }
  }
  TI_Mat result = FromM3(R);
  for (int k = 0; k < 3; ++k) {
    // Chosen so that the rotated source centroid lands on the target centroid.
    float s = cB[k];
    for (int j = 0; j < 3; ++j) s -= cA[j] * R[j][k];
    result.m[12 + k] = s;
  }
  result.m15 = 0.0f;
  return result;
}

bool TI_FastRegister(TI_VolData* volA, TI_VolData* volB, TI_3Vec* out, int threshold, float step) {
  TI_VolData* vols[2] = {volA, volB};
  TI_Box fineBox[2];
  std::unique_ptr<TI_RealBitVol> fine[2];
  for (int k = 0; k < 2; ++k) {
    // The fine grid uses a quarter of the step, and halving it twice below brings the coarse grid
    // back to the full step.
    fineBox[k].OrthoRealign(vols[k]->GetBox(), step / 4.0f);
    fine[k].reset(new TI_RealBitVol(&fineBox[k]));
    fine[k]->Clear();
  }
#pragma omp parallel for schedule(static) num_threads(2)
  for (int k = 0; k < 2; ++k) {
    TI_RealBitVol mask(vols[k]->GetBox());
    // The threshold is converted for each volume separately, so both are cut at the same HU value
    // even if their raw scales differ.
    mask.Thresh(vols[k], vols[k]->HUToRaw(threshold));
    *fine[k] |= mask;
  }
  std::unique_ptr<TI_RealBitVol> half[2], coarse[2];
  for (int k = 0; k < 2; ++k) {
    half[k].reset(fine[k]->Shrink());
    coarse[k].reset(half[k]->Shrink());
    half[k].reset();
  }
  Best best;
  {
    const int* na = coarse[0]->GetDims();
    const int* nb = coarse[1]->GetDims();
    // Covers each offset at which the grids share at least one voxel: sizes 20 and 30 give -19 to
    // 29.
    const int lo[3] = {1 - na[0], 1 - na[1], 1 - na[2]};
    const int hi[3] = {nb[0] - 1, nb[1] - 1, nb[2] - 1};
    Search(coarse[0].get(), coarse[1].get(), lo, hi, 10000, &best);
  }
  KxDiagnosticAt(KxLevel::Trace, "\n refining search\n");
  int centre[3];
  // One coarse voxel spans four fine ones.
  for (int k = 0; k < 3; ++k) centre[k] = best.offset[k] * 4;
  // The score is reset because densities at the two resolutions are not comparable. The centre is
  // kept as the result in case no fine offset scores above 0.
  best = Best();
  for (int k = 0; k < 3; ++k) best.offset[k] = centre[k];
  {
    // Four fine voxels to each side span one coarse voxel, which makes 9 offsets per axis and 729
    // in all.
    const int lo[3] = {centre[0] - 4, centre[1] - 4, centre[2] - 4};
    const int hi[3] = {centre[0] + 4, centre[1] + 4, centre[2] + 4};
    Search(fine[0].get(), fine[1].get(), lo, hi, 0, &best);
  }
  TI_Mat T;
  T.m12 = static_cast<float>(best.offset[0]);
  T.m13 = static_cast<float>(best.offset[1]);
  T.m14 = static_cast<float>(best.offset[2]);
  // Goes from physical space to A's voxels, applies the offset, and returns through B's voxels to
  // physical space. Only the translation row is handed out.
  const TI_Mat M = fine[0]->GetBox()->GetPhysToIntTrans() * T * fine[1]->GetBox()->GetIntToPhysTrans();
  *out = TI_3Vec(M.m12, M.m13, M.m14, M.m15);
  return true;
}
