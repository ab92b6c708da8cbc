// The notify styles the module's panels are shown with, spelt from the toolkit's style bits.
#pragma once

#include "KORDlgNotify.h"

// An error the user must acknowledge before anything else in the application.
inline constexpr unsigned long KORVtiErrorPanel = KORDlgNfyError | KORDlgNfyApplicationModal | KORDlgNfyModal;
inline constexpr unsigned long KORVtiErrorOKPanel = KORDlgNfyError | KORDlgNfyOK | KORDlgNfyModal;
// A notice the user acknowledges.
inline constexpr unsigned long KORVtiInformationOKPanel = KORDlgNfyInformation | KORDlgNfyOK | KORDlgNfyModal;
inline constexpr unsigned long KORVtiWarningOKPanel = KORDlgNfyWarning | KORDlgNfyOK | KORDlgNfyModal;
// A warning or a notice the user confirms before the operation goes on.
inline constexpr unsigned long KORVtiConfirmWarningPanel = KORDlgNfyWarning | KORDlgNfyConfirm | KORDlgNfyModal;
inline constexpr unsigned long KORVtiConfirmInformationPanel = KORDlgNfyInformation | KORDlgNfyConfirm | KORDlgNfyModal;
// The same, asked as a question the user can decline: OK goes on, Cancel stops the operation.
inline constexpr unsigned long KORVtiConfirmOrCancelWarningPanel = KORVtiConfirmWarningPanel | KORDlgNfyOKCancel;
inline constexpr unsigned long KORVtiConfirmOrCancelInformationPanel = KORVtiConfirmInformationPanel | KORDlgNfyOKCancel;
// A warning asking yes or no.
inline constexpr unsigned long KORVtiQuestionPanel = KORDlgNfyWarning | KORDlgNfyYesNo | KORDlgNfyModal;
// A warning the user only takes note of.
inline constexpr unsigned long KORVtiWarningNoticePanel = KORDlgNfyWarning | KORDlgNfyOK;
