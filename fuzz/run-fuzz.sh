#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time. The seed corpora are made now
# from real files (pictures written by ImageMagick, pydicom's DICOM samples, files written
# by DCMTK's tools, link files and XML documents written here, the repository's own XML
# files), never kept in the repository.
# Usage: fuzz/run-fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-25}
bin=$build/fuzz
work=$build/fuzz-work
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{bmp,gif,pcx,tga,jpeg,dicom,dicomdir,allformat,gsps,display,wavelet,rle} "$work/artifacts"

# Pictures: ImageMagick's built-in rose in every variant the readers know.
im=$(command -v convert-im6.q16 || command -v convert || true)
if [ -n "$im" ]; then
  pic() { "$im" rose: "$@"; }
  pic -type TrueColor BMP3:"$seeds/bmp/true.bmp"
  pic -type Palette -compress None BMP3:"$seeds/bmp/palette.bmp"
  pic -type Palette -compress RLE BMP3:"$seeds/bmp/rle8.bmp"
  pic -colors 16 -compress RLE BMP3:"$seeds/bmp/rle4.bmp"
  pic -monochrome BMP3:"$seeds/bmp/mono.bmp"
  pic -type TrueColor BMP2:"$seeds/bmp/os2.bmp"
  pic GIF:"$seeds/gif/plain.gif"
  pic -interlace GIF GIF:"$seeds/gif/interlaced.gif"
  pic -comment "seed picture with a comment" -transparent "rgb(255,255,255)" GIF:"$seeds/gif/extensions.gif"
  pic -colors 16 GIF:"$seeds/gif/sixteen.gif"
  pic -monochrome GIF:"$seeds/gif/mono.gif"
  pic -type Palette PCX:"$seeds/pcx/palette.pcx"
  pic -type TrueColor PCX:"$seeds/pcx/true.pcx"
  pic -colors 16 PCX:"$seeds/pcx/sixteen.pcx"
  pic -monochrome PCX:"$seeds/pcx/mono.pcx"
  pic -type TrueColor -compress None TGA:"$seeds/tga/true.tga"
  pic -type TrueColor -compress RLE -orient TopLeft TGA:"$seeds/tga/truerle.tga"
  pic -type Palette -compress None TGA:"$seeds/tga/mapped.tga"
  pic -type Palette -compress RLE TGA:"$seeds/tga/mappedrle.tga"
  pic -type Grayscale -compress None TGA:"$seeds/tga/grey.tga"
  pic -quality 75 JPEG:"$seeds/jpeg/baseline.jpg"
  pic -interlace Plane JPEG:"$seeds/jpeg/progressive.jpg"
  pic -colorspace Gray JPEG:"$seeds/jpeg/grey.jpg"
else
  echo "run-fuzz: ImageMagick's convert is missing: the raster targets start without seeds" >&2
fi

# DICOM: pydicom's real samples (the smaller ones), and a secondary capture made by
# DCMTK's img2dcm from the JPEG seed.
samples=$(python3 -c 'import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files"))' 2>/dev/null || true)
if [ -z "$samples" ] || [ ! -d "$samples" ]; then samples=/usr/lib/python3/dist-packages/pydicom/data/test_files; fi
if [ -n "$samples" ] && [ -d "$samples" ]; then
  find "$samples" -maxdepth 1 -type f -name '*.dcm' -size -300k -exec cp {} "$seeds/dicom/" \;
  find "$samples" -type f -name 'DICOMDIR*' -size -300k | while read -r f; do
    cp "$f" "$seeds/dicomdir/$(echo "${f#"$samples"/}" | tr '/' '_')"
  done
else
  echo "run-fuzz: pydicom's samples are missing: the DICOM targets start without them" >&2
fi
# A deflated DICOMDIR, written by DCMTK's dcmconv from pydicom's.
if command -v dcmconv >/dev/null && [ -f "$samples/dicomdirtests/DICOMDIR" ]; then
  dcmconv +td "$samples/dicomdirtests/DICOMDIR" "$seeds/dicomdir/deflated" >/dev/null 2>&1 || true
fi
# A native multi-frame file (dcmdrle): a whole-image load that shows its first frame ahead of
# the others.
if command -v dcmdrle >/dev/null && [ -f "$samples/SC_rgb_rle_2frame.dcm" ]; then
  dcmdrle "$samples/SC_rgb_rle_2frame.dcm" "$seeds/dicom/rgb-2frames-native.dcm" >/dev/null 2>&1 || true
fi
# Multi-frame colour loaded whole frame by frame into the final planes: the native one in
# JPEG baseline (dcmcjpeg), and a palette-colour file of four frames with 16-bit tables
# (dump2dcm, samples written here) native and in RLE (dcmcrle).
if command -v dcmcjpeg >/dev/null && [ -f "$seeds/dicom/rgb-2frames-native.dcm" ]; then
  dcmcjpeg +eb "$seeds/dicom/rgb-2frames-native.dcm" "$seeds/dicom/rgb-2frames-jpeg.dcm" >/dev/null 2>&1 || true
fi
if command -v dump2dcm >/dev/null && command -v dcmcrle >/dev/null; then
  pal=$work/palette
  mkdir -p "$pal"
  python3 -c '
import struct, sys
d = sys.argv[1]
open(d + "/idx.raw", "wb").write(bytes((i * 7 + f * 53) % 256 for f in range(4) for i in range(24 * 32)))
for n, k in (("r", 257), ("g", 129), ("b", 61)):
    open(d + "/" + n + ".raw", "wb").write(b"".join(struct.pack("<H", (i * k) % 65536) for i in range(256)))
' "$pal" 2>/dev/null && {
    printf '(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7.2]\n(0008,0018) UI [1.2.826.0.1.3680043.9.7433.5.1]\n'
    printf '(0028,0002) US 1\n(0028,0004) CS [PALETTE COLOR]\n(0028,0008) IS [4]\n(0028,0010) US 24\n'
    printf '(0028,0011) US 32\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n'
    for c in 1 2 3; do printf '(0028,110%s) US 256\\0\\16\n' "$c"; done
    printf '(0028,1201) OW =%s/r.raw\n(0028,1202) OW =%s/g.raw\n(0028,1203) OW =%s/b.raw\n' "$pal" "$pal" "$pal"
    printf '(7fe0,0010) OB =%s/idx.raw\n' "$pal"; } > "$pal/palette.dump" &&
    dump2dcm +te "$pal/palette.dump" "$seeds/dicom/palette-4frames.dcm" >/dev/null 2>&1 &&
    dcmcrle "$seeds/dicom/palette-4frames.dcm" "$seeds/dicom/palette-4frames-rle.dcm" >/dev/null 2>&1 || true
  # The same samples as grey (built frame by frame too), 6 of 8 bits stored.
  [ -f "$pal/idx.raw" ] && sed -e 's/PALETTE COLOR/MONOCHROME2/' -e 's/(0028,0101) US 8/(0028,0101) US 6/' \
    -e '/(0028,1[12]0[123])/d' "$pal/palette.dump" > "$pal/grey.dump" &&
    dump2dcm +te "$pal/grey.dump" "$seeds/dicom/grey-4frames.dcm" >/dev/null 2>&1 || true
fi
# An RLE file that announces far more frames than its fragments hold (dcmodify).
if command -v dcmodify >/dev/null && [ -f "$samples/SC_rgb_rle_2frame.dcm" ]; then
  cp "$samples/SC_rgb_rle_2frame.dcm" "$seeds/dicom/rle-frames-announced.dcm"
  dcmodify -nb -m NumberOfFrames=99999999 "$seeds/dicom/rle-frames-announced.dcm" >/dev/null 2>&1 || true
fi
if command -v img2dcm >/dev/null && [ -f "$seeds/jpeg/baseline.jpg" ]; then
  img2dcm "$seeds/jpeg/baseline.jpg" "$seeds/dicom/img2dcm.dcm" >/dev/null 2>&1 || true
fi
# A presentation state made by DCMTK's dcmpsmk for a real CT image.
if command -v dcmpsmk >/dev/null && [ -f "$samples/CT_small.dcm" ]; then
  dcmpsmk "$samples/CT_small.dcm" "$seeds/gsps/ct.dcm" >/dev/null 2>&1 || true
fi
# Link files, written here as the image server writes them: a study with a series of a
# few images, and one of twelve whose image list follows the "#IMAGES#" line.
mkdir -p "$seeds/linkfile" "$seeds/xml"
general='[GENERAL]\nPN=DOE^JANE\nPS=F\nPB=19700101\nSN=host\nRS=/kolt4/src\nSP=\\P1\\\nLocalPatientsFolder=/data/\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\nClef=k\nLG=FR\n[STUDY]\nCOUNT=1\nPN=DOE^JANE\nPB=19700101\n[STUDY0]\nSTUDY=17\nStudyInstanceUID=1.2.3\nDesc=THORAX\nDE=2024-01-31 10:00\nCTI=5\n'
series() { printf 'N%s=%s\nDesc%s=SERIES %s\nMod%s=CT\nSN%s=%s\nNbIm%s=%s\nDICOM%s=%s\nDICOM NATIF%s=%s\nWAVELET%s=0\n' \
  "$1" "$((30 + $1))" "$1" "$1" "$1" "$1" "$(($1 + 2))" "$1" "$2" "$1" "$3" "$1" "$4" "$1"; }
{ printf "$general"; printf 'NbSe=1\n'; series 0 3 1 0; } > "$seeds/linkfile/small.txt"
{ printf "$general"; printf 'NbSe=2\n'; series 0 12 0 1; series 1 2 1 0; printf '\n#IMAGES#\n'
  printf '[GENERAL]\nSN=host\nSP=\\P1\\S30\\\nUNCPatientsFolder=\\\\nas\\pat\nCU=42\nClef=k\n'
  for k in $(seq 0 11); do
    printf '[%s]\nUID=img%s\nWi=512\nHe=256\nFrm=1\nSIco=3\nFRUID=9.9\nIPP=-120.5\\10\\%s\nIOP=1\\0\\0\\0\\1\\0\nPSX=0.75\nPSY=0.5\n' "$k" "$k" "$((k * 2))"
  done; } > "$seeds/linkfile/volume.txt"
# The viewer's study link file and, after "#SERIES#", a series link file of three images.
mkdir -p "$seeds/viewer_link"
{ printf '[GENERAL]\nCU=7\nClef=K\nPN=DOE\nSN=host\nSSL=0\n[SERIE]\nCTI=1\nInd=2\n[ERREUR]\nStatus=Valide\n'
  printf '[STUDY]\nCOUNT=1\n[STUDY0]\nNbSe=3\nN=1\nDE=03/04/2009 10:11:12\nMod0=PR\nN0=9\n'
  printf 'Mod1=CT\nN1=3\nNbIm1=3\nDICOM1=1\nMod2=XA\nN2=4\nNbImV2_2=5\nWAVELET2=1\n'
  printf '\n#SERIES#\n[GENERAL]\nSeriesInstanceUID=1.2\nRS=img/3\nLocalPatientsFolder=/data\nSP=/s\n[SERIE]\nType=DICOM\n'
  for k in 0 1 3; do printf '[%s]\nUID=1.%s\nSWL=100\nSDN=200\nSIco=5\nFrm=2\n' "$k" "$k"; done; } \
  > "$seeds/viewer_link/study-and-series.txt"
# A series link file of presentation states and CAD reports (one of each refused UID).
{ printf '[GENERAL]\nCU=7\nSN=host\n[STUDY0]\nNbSe=2\nMod0=PR\nN0=9\nNbIm0=2\nMod1=SR\nN1=10\nNbIm1=2\n'
  printf '\n#SERIES#\n[GENERAL]\nSeriesInstanceUID=1.2\nRS=objects\n'
  printf '[PR0]\nUID=1.2.3.4\nRSoIUID=1.2.3.5\nSeUID=1.2.3\n[PR1]\nUID=../x\nRSoIUID=1.2.3.5\n'
  printf '[0]\nUID=1.2.3.6\n[1]\nUID=a/b\n'; } > "$seeds/viewer_link/presentation-objects.txt"
# XML: the repository's own documents and schema, and one with entities, attributes and
# ISO-8859-15 text written here.
find "$(dirname "$0")/.." -path "*/build*" -prune -o \( -name '*.xml' -o -name '*.xsd' \) -size -64k -print \
  | while read -r f; do cp "$f" "$seeds/xml/"; done
printf '<?xml version="1.0" encoding="ISO-8859-15"?>\n<!DOCTYPE r [<!ENTITY e "entit\xe9">]>\n<r a="1" b="&e;"><item n="2">caf\xe9 &amp; \xa4</item><item/><![CDATA[x<y]]><!-- c --></r>\n' \
  > "$seeds/xml/written.xml"
# The MPR export protocol list: the workspace's shipped configuration, and a list whose entries have no
# spacing (a total of 0), a total far beyond the range and a contiguous one of no thickness.
mkdir -p "$seeds/mpr_protocols"
cp "$(dirname "$0")/../advworkspace/res/config.xml" "$seeds/mpr_protocols/" 2>/dev/null || true
entry() { printf '<ProtocoleExport><Name>%s</Name><Descriptor>%s</Descriptor><AjouterImgRef>0</AjouterImgRef><Permanent>0</Permanent><MprMode>MIP</MprMode><EpaisseurCoupes>%s</EpaisseurCoupes><Orientation><X>1</X><Y>0</Y><Z>0</Z></Orientation><Plane><X>0</X><Y>0</Y><Z>1</Z></Plane><Mode>%s</Mode><KeepConstantMode>%s</KeepConstantMode><CoupesJointives>%s</CoupesJointives><NbImages>%s</NbImages><Balance>0</Balance><MesureTotal>%s</MesureTotal></ProtocoleExport>' "$@"; }
{ printf '<root><MPRConfig><ProtocoleExportList version="2.0">'
  entry ZERO ZERO 0 PARALLELE MESURE 1 11 0; entry HUGE HUGE 3 PARALLELE MESURE 0 5 1e30
  entry FAN FAN 0 RADIAL IMAGE 0 2 0; printf '</ProtocoleExportList></MPRConfig></root>\n'; } \
  > "$seeds/mpr_protocols/degenerate.xml"
cp "$seeds"/{bmp,gif,pcx,tga,jpeg}/* "$seeds/allformat/" 2>/dev/null || true
# The display path starts from the DICOM images; the wavelet target writes its own seeds,
# wavelet files made by the library from those images, when it starts.
cp "$seeds"/dicom/* "$seeds/display/" 2>/dev/null || true
if [ -x "$bin/fuzz_wavelet" ] && [ -d "$seeds/dicom" ]; then
  KX_FUZZ_WAVELET_SEEDS="$seeds/wavelet" KX_FUZZ_SAMPLES="$seeds/dicom" "$bin/fuzz_wavelet" -runs=0 >/dev/null 2>&1 || true
fi
# The RLE decoder's target writes its seeds when it starts: frames of pydicom's RLE samples
# and frames it encodes.
if [ -x "$bin/fuzz_rle" ]; then
  KX_FUZZ_RLE_SEEDS="$seeds/rle" KX_FUZZ_SAMPLES="$samples" "$bin/fuzz_rle" -runs=0 >/dev/null 2>&1 || true
fi

# The presentation readers: the shipped hanging protocols and property rules, and
# pydicom's structured report (the CAD report reader's input).
mkdir -p "$seeds/presentation"
cp "$(dirname "$0")"/../app/presentation/resources/*.xml "$seeds/presentation/" 2>/dev/null || true
[ -n "$samples" ] && [ -f "$samples/test-SR.dcm" ] && cp "$samples/test-SR.dcm" "$seeds/presentation/"
# The settings files: the shipped windowing presets, and an interactive-styles file as the
# program writes it.
mkdir -p "$seeds/settings_files"
cp "$(dirname "$0")/../app/settings/resources/windowing presets.xml" "$seeds/settings_files/presets.xml" 2>/dev/null || true
printf '<?xml version="1.0" encoding="ISO-8859-15"?>\n<InteractivePropertiesLibrary>\n<InteractiveProperties Object="GE_Arrow"><Arrow><Style>FULL</Style><Size>7</Size></Arrow></InteractiveProperties>\n<InteractiveProperties Object="GE_Line"><Arrow><Style>REGULAR</Style><Size>3</Size></Arrow></InteractiveProperties>\n<InteractiveProperties Object="GE_Text"/>\n</InteractivePropertiesLibrary>\n' \
  > "$seeds/settings_files/interactive.xml"
# Layout text files: a two-by-two grid whose rows share a label, and the 3D workspace's tree.
mkdir -p "$seeds/layout"
printf 'Cell\n{\n project=DSP type=MsgWnd\n}\nRoot\n{\n\tproject=DSP type=Root\n x=0 y=0 w=360 h=180 submanager=Row\n x=0 y=180 w=360 h=180 submanager=Row\n}\nRow\r\n{\r\n project=DSP type=Group\r\n x=0 y=0 w=180 h=360 submanager=Cell\r\n x=180 y=0 w=180 h=360 submanager=Cell\r\n}\r\n' \
  > "$seeds/layout/grid.txt"
printf 'Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=360 submanager=Main3D\n}\nMain3D\n{\n project=DDD type=Grp\n x=0 y=0 w=360 h=360 submanager=Mip\n x=0 y=0 w=360 h=360 submanager=VolRPart extendLayout=Left\n}\nVolRPart\n{\n project=DDD type=VolRGrp\n x=0 y=0 w=288 h=360 submanager=VolR\n}\nMip\n{\n project=DDD type=MIP\n}\nVolR\n{\n project=DDD type=VolR\n}\n' \
  > "$seeds/layout/workspace3d.txt"

# Toolbar documents: the shipped identifier, language and layout documents.
mkdir -p "$seeds/toolbar"
cp "$(dirname "$0")"/../widgetkit/toolbars/*.xml "$seeds/toolbar/" 2>/dev/null || true
# Three DICOM files for the all-format image (an array: a pipe into head could end the
# script with SIGPIPE under pipefail).
dicoms=("$seeds/dicom"/*.dcm)
for f in "${dicoms[@]:0:3}"; do [ -f "$f" ] && cp "$f" "$seeds/allformat/"; done

# The workspace's shipped layout file, spooler.conf files and task texts (fields apart by
# the byte 0x1f) written here.
mkdir -p "$seeds"/{oxu_layout,spooler_conf,task_file}
cp "$(dirname "$0")"/../advworkspace/res/OxuLayouts.xml "$seeds/oxu_layout/" 2>/dev/null || true
printf 'Exchange directory root path = /tmp/x\r\nExport path = /ImportationGateway\r\n' > "$seeds/spooler_conf/crlf.conf"
printf '# comment\nExport path=/y\n' > "$seeds/spooler_conf/partial.conf"
printf 'gw1\x1fStore - Caf\xe9 & <film>\x1f/tmp/archive\x1fIM0001.dcm\x1fImportationGateway\x1fIM0001.dcm' > "$seeds/task_file/one.txt"

status=0
summary=""
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  kind=${name#fuzz_}
  corpus=$work/corpus/$name
  mkdir -p "$corpus"
  # Every target has its seed folder, empty when no seed could be made: libFuzzer stops
  # on a corpus folder that does not exist.
  if [ ! -d "$seeds/$kind" ]; then
    echo "run-fuzz: no seeds are made for $name: it starts from an empty seed folder" >&2
    mkdir -p "$seeds/$kind"
  fi
  log=$work/$name.log
  echo "== $name: $seconds s"
  set +e
  # Allocations above 1.1 GB fail (null from the allocator), as they would in the 32-bit
  # process the image objects were made for; the readers and the toolkit must cope.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1100 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    "$target" "$corpus" "$seeds/$kind" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -malloc_limit_mb=1101 -max_len=65536 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$name-" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ $rc -ne 0 ]; then
    status=1
    summary+="$name: FAILED after ${runs:-?} executions (see $log)"$'\n'
    tail -n 40 "$log"
  else
    summary+="$name: ${runs:-?} executions, no finding"$'\n'
  fi
done
echo "== fuzzing summary (${seconds} s per target)"
printf '%s' "$summary"
exit $status
