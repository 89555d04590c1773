#include <rastercore/TI_SlicePhysicalData.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Vec.h>

TI_SlicePhysicalData::TI_SlicePhysicalData()
    : position{0.0f, 0.0f, 0.0f},
      rowDirection{0.0f, 0.0f, 0.0f},
      columnDirection{0.0f, 0.0f, 0.0f},
      spacingAlongRow(0.0f),
      spacingAlongColumn(0.0f),
      columns(0),
      rows(0),
      sliceThickness(0.0f) {}

bool TI_SlicePhysicalData::IsInit() const {
  const float* r = rowDirection;
  return columns != 0 && rows != 0 && r[0] * r[0] + r[1] * r[1] + r[2] * r[2] > 0.1f;
}

namespace {

// Integers uniform over 0..32767, reseeded for every call so that results repeat.
struct Rand15 {
  uint32_t state;
  int operator()() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
  }
};

bool Similar(const TI_SlicePhysicalData& a, const TI_SlicePhysicalData& b) {
  const float dot = a.rowDirection[0] * b.rowDirection[0] + a.rowDirection[1] * b.rowDirection[1] +
                    a.rowDirection[2] * b.rowDirection[2] + a.columnDirection[0] * b.columnDirection[0] +
                    a.columnDirection[1] * b.columnDirection[1] + a.columnDirection[2] * b.columnDirection[2];
  if (static_cast<double>(dot) + -1.999 < 0.0) return false;
  if (a.columns != b.columns || a.rows != b.rows) return false;
  return std::fabs(a.spacingAlongRow - b.spacingAlongRow) + std::fabs(a.spacingAlongColumn - b.spacingAlongColumn) <
         0.0001f;
}

TI_3Vec Position(const TI_SlicePhysicalData& r) { return TI_3Vec(r.position[0], r.position[1], r.position[2], 0.0f); }

// v lies on the line of direction D (both ways), within the tolerance of the stack test.
bool OnLine(const TI_3Vec& v, const TI_3Vec& D) {
  const float v2 = v * v;
  const float vd = v * D;
  const float vd2 = vd * vd;
  return v2 < 1.001 * vd2 && vd2 < 1.001 * v2;
}

// q rounded half away from zero; false when q is not a representable multiple (an
// undefined quotient of a zero unit, or one beyond any slice count).
bool RoundMultiple(float q, int* k) {
  if (!(std::fabs(q) < 1.0e9f)) return false;
  *k = q > 0.0f ? static_cast<int>(q + 0.5f) : static_cast<int>(q - 0.5f);
  return true;
}

struct Candidate {
  int index;
  float t;
};

}  // namespace

void TI_CreateVolume(TI_SlicePhysicalData* r, int n, int16_t** order, int* count, TI_Box* box) {
  *order = nullptr;
  *count = 0;
  if (n <= 0) return;

  // Groups of similar records; the reference is the largest, ties to the earlier.
  std::vector<int> reps;
  std::vector<int> groupCount;
  int reference = 0;
  for (int i = 0; i < n; ++i) {
    size_t g = 0;
    while (g < reps.size() && !Similar(r[reps[g]], r[i])) ++g;
    if (g == reps.size()) {
      reps.push_back(i);
      groupCount.push_back(1);
    } else {
      ++groupCount[g];
    }
  }
  for (size_t g = 1; g < reps.size(); ++g)
    if (groupCount[g] > groupCount[reference]) reference = static_cast<int>(g);

  std::vector<int> members;
  for (int i = 0; i < n; ++i)
    if (Similar(r[reps[reference]], r[i])) members.push_back(i);
  const int m = static_cast<int>(members.size());
  if (m < 5) return;

  // The stack line: the pair of members with the most members on their line.
  Rand15 rnd{11u};
  int bestScore = -1, best0 = -1, best1 = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int a = rnd() * m / 32768;
    int b;
    do b = rnd() * m / 32768;
    while (b == a);
    const int i0 = members[a], i1 = members[b];
    TI_3Vec D = Position(r[i1]) - Position(r[i0]);
    if (D * D < 1e-6) continue;
    D.Normalize();
    int score = 0;
    for (int j : members)
      if (OnLine(Position(r[j]) - Position(r[i0]), D)) ++score;
    if (score > bestScore) {
      bestScore = score;
      best0 = i0;
      best1 = i1;
      if (2 * score > m) break;
    }
  }
  if (best0 < 0) return;

  TI_3Vec D = Position(r[best1]) - Position(r[best0]);
  D.Normalize();
  // The stack runs along the images' normal (row x column), first to last by position on
  // it, whatever pair was drawn and whatever order the files came in: a series stacked
  // either way gives one volume, and a search that starts at the lowest slice starts at
  // the same end.
  {
    const TI_SlicePhysicalData& rep = r[reps[reference]];
    const TI_3Vec row(rep.rowDirection[0], rep.rowDirection[1], rep.rowDirection[2], 0.0f);
    const TI_3Vec col(rep.columnDirection[0], rep.columnDirection[1], rep.columnDirection[2], 0.0f);
    if (TI_Cross(row, col) * D < 0.0f) D = D * -1.0f;
  }
  std::vector<Candidate> cand;
  cand.push_back({best0, 0.0f});
  for (int j : members) {
    const TI_3Vec v = Position(r[j]) - Position(r[best0]);
    if (OnLine(v, D)) cand.push_back({j, v * D});
  }
  std::stable_sort(cand.begin(), cand.end(), [](const Candidate& x, const Candidate& y) { return x.t < y.t; });
  const int L = static_cast<int>(cand.size());

  // Spacing: the unit whose multiples fit the most consecutive candidates.
  float spacing = 0.0f;
  if (L > 5) {
    const int step = L / 10 + 1;
    int bestH = 0;
    float bestErr = 0.0f;
    static const float kFraction[5] = {1.0f, 1.0f, 0.5f, 1.0f / 3.0f, 0.25f};
    std::vector<int16_t> rec;
    for (int s = 0; s <= L - 6; s += step)
      for (int j = s + 1; j <= s + 4; ++j)
        for (int variant = 0; variant < (j >= s + 2 ? 2 : 1); ++variant) {
          float d = cand[j].t - cand[s].t;
          if (variant) d = d * kFraction[j - s];
          rec.clear();
          float err = 0.0f;
          for (int u = 0; u < L; ++u) {
            const float delta = cand[u].t - cand[s].t;
            int k;
            if (!RoundMultiple(delta / d, &k)) continue;
            const float e = std::fabs(static_cast<float>(k) * d - delta);
            if (e < 0.01 * (k + 1)) {
              rec.push_back(static_cast<int16_t>(k));
              err += e;
            }
          }
          std::map<int, int> gaps;
          int H = 0, mode = 0;
          for (size_t i = 0; i + 1 < rec.size(); ++i) {
            const int g = rec[i + 1] - rec[i];
            if (g > 0 && g < static_cast<int>(rec.size())) {
              const int c = ++gaps[g];
              if (c > H) {
                H = c;
                mode = g;
              }
            }
          }
          if (H > bestH || (H == bestH && err < bestErr)) {
            bestH = H;
            bestErr = err;
            spacing = static_cast<float>(mode) * d;
          }
        }
  }

  // Runs: consecutive multiples of the spacing with the thickness of the run's start.
  std::vector<int> label(L, -1);
  std::vector<int> run, bestRun;
  for (int next = 0;; ++next) {
    int i = 0;
    while (i < L && label[i] >= 0) ++i;
    if (i == L) break;
    label[i] = next;
    run.assign(1, i);
    int expected = 1;
    for (int j = i + 1; j < L; ++j) {
      if (label[j] >= 0) continue;
      const float delta = cand[j].t - cand[i].t;
      int k;
      if (!RoundMultiple(delta / spacing, &k)) continue;
      if (k == expected && std::fabs(static_cast<float>(k) * spacing - delta) < 0.01 * (k + 1) &&
          std::fabs(r[cand[j].index].sliceThickness - r[cand[i].index].sliceThickness) < 0.01) {
        label[j] = next;
        run.push_back(j);
        ++expected;
      } else if (k > expected) {
        break;
      }
    }
    if (run.size() > bestRun.size()) bestRun = run;
  }

  const int count_ = static_cast<int>(bestRun.size());
  int16_t* out = new int16_t[count_];
  for (int i = 0; i < count_; ++i) out[i] = static_cast<int16_t>(cand[bestRun[i]].index);

  // The box: image positions on voxel centres, n slice spacings deep.
  const TI_SlicePhysicalData& first = r[out[0]];
  const TI_SlicePhysicalData& last = r[out[count_ - 1]];
  const TI_3Vec origin = Position(first);
  const TI_3Vec row(first.rowDirection[0], first.rowDirection[1], first.rowDirection[2], 0.0f);
  const TI_3Vec col(first.columnDirection[0], first.columnDirection[1], first.columnDirection[2], 0.0f);
  const TI_3Vec xe = row * (static_cast<float>(first.columns) * first.spacingAlongRow);
  const TI_3Vec ye = col * (static_cast<float>(first.rows) * first.spacingAlongColumn);
  TI_3Vec ze;
  if (count_ > 1) {
    const TI_3Vec d = Position(last) - origin;
    const float nf = static_cast<float>(count_), n1 = static_cast<float>(count_ - 1);
    ze = TI_3Vec(d.x * nf / n1, d.y * nf / n1, d.z * nf / n1, 0.0f);
  } else {
    // One slice has no spacing: its depth is its thickness (1 mm when unknown) along the normal.
    TI_3Vec nrm = TI_Cross(row, col);
    nrm.Normalize();
    ze = nrm * (first.sliceThickness > 0.0f ? first.sliceThickness : 1.0f);
  }
  const float pts[4][3] = {{origin.x, origin.y, origin.z},
                           {origin.x + xe.x, origin.y + xe.y, origin.z + xe.z},
                           {origin.x + ye.x, origin.y + ye.y, origin.z + ye.z},
                           {origin.x + ze.x, origin.y + ze.y, origin.z + ze.z}};
  TI_PhysBox pb(pts);
  TI_Box b(pb, first.columns, first.rows, count_);
  const TI_Mat toPhys = b.GetIntToPhysTrans();
  b.Transform(b.GetPhysToIntTrans());
  b.Translate(-0.5f, -0.5f, -0.5f);
  b.Transform(toPhys);
  *box = b;
  *order = out;
  *count = count_;
}
