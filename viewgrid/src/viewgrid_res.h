// Identifiers of the display framework's own resources.
#pragma once

#define IDD_DSP_PROGRESS 12005
#define IDC_DSP_PROGRESS_BAR 12001
