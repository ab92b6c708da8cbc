// The PDM's own dialogs through the host's headless UI: shown to the journal, answered from its queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KORUIJournal.h"

struct KORPdmAutoDialogAnswer {
  KORUIButton button = KORUIButtonNone;
  std::optional<KORUIAnswer> answer;  // the queued answer, with its steps, when there was one
  bool scripted = false;
};

// The journal's entry of a dialog shown, without its buttons: a screen that stays open records it as it is.
KORUIEntry KORPdmAutoDialogShown(const std::string& name, const std::string& title, const std::string& text,
                                 const std::string& content);
// Journals the dialog and takes its answer; an answer that would leave it open, or none, gives `defaultButton`.
KORPdmAutoDialogAnswer KORPdmAutoShowDialog(const std::string& name, const std::string& title, const std::string& text,
                                            const std::string& content, KORUIButton defaultButton);
// Journals how the dialog was answered; `described` is what the journal shows (never a secret).
void KORPdmAutoRecordAnswer(const std::string& name, const KORPdmAutoDialogAnswer& answer, const std::string& described);
