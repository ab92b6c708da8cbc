// New From services: the check, made when connecting, that the PDM database is prepared for template
// projects, whose documents New From offers.
#pragma once

#include "WinHResult.h"

// S_OK when the PDM's main class has the attribute CN_TEMPLATE_PROJECT, or when it has not and `silent`
// is set or the user goes on past the "NewFromWarning" panel; E_FAIL when the user declines, when no PDM
// session (or its meta information) is connected, or when the PDM fails.
HRESULT KORVtiCheckNewFromConfiguration(unsigned char silent);
