// The notifications the dialog toolkit's windows and controls send; subscribers name them by class name.
#pragma once

#include "KORNotification.h"

#define KORDeclareUINotification(Name) \
  class Name : public KORNotification { \
    KORDeclareClass                     \
  };

// Dialog buttons and the window frame's close box.
KORDeclareUINotification(KORDiaOKNotification)
KORDeclareUINotification(KORDiaCANCELNotification)
KORDeclareUINotification(KORDiaCLOSENotification)
KORDeclareUINotification(KORDiaAPPLYNotification)
KORDeclareUINotification(KORWindCloseNotification)
// Notify window buttons.
KORDeclareUINotification(KORNfyOKNotification)
KORDeclareUINotification(KORNfyCANCELNotification)
KORDeclareUINotification(KORNfyYESNotification)
KORDeclareUINotification(KORNfyNONotification)
// Controls.
KORDeclareUINotification(KORPushBActivateNotification)
KORDeclareUINotification(KORChkBModifyNotification)
KORDeclareUINotification(KORRadBModifyNotification)
KORDeclareUINotification(KORListSelectNotification)
KORDeclareUINotification(KORComboSelectNotification)
KORDeclareUINotification(KORComboModifyNotification)
KORDeclareUINotification(KORComboEditModifyNotification)
KORDeclareUINotification(KORWindowsCreateNotification)
KORDeclareUINotification(KORWindowsResizeNotification)
