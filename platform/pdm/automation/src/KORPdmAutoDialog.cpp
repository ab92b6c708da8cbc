// The PDM's own dialogs through the host's headless UI.
#include "KORPdmAutoDialog.h"

// Builds the journal's record of a dialog, then records it and takes the next answer queued under
// the same name, so no window is needed. KORPdmAutoRecordAnswer later journals the reply from the
// struct that KORPdmAutoShowDialog returned, so it has to be called after it.
KORUIEntry KORPdmAutoDialogShown(const std::string& name, const std::string& title, const std::string& text,
                                 const std::string& content) {
  KORUIEntry show;
  show.kind = KORUIKind::Dialog;
  show.event = "show";
  show.name = name;
  show.title = title;
  show.text = text;
  show.content = content;
  return show;
}

KORPdmAutoDialogAnswer KORPdmAutoShowDialog(const std::string& name, const std::string& title, const std::string& text,
                                            const std::string& content, KORUIButton defaultButton) {
  KORUIJournal& journal = KORUIJournal::Instance();
  KORUIEntry show = KORPdmAutoDialogShown(name, title, text, content);
  show.choices = {"OK", "Cancel"};
  journal.Record(show);
  KORPdmAutoDialogAnswer result;
  // The show entry is already journalled here, so it precedes its reply. The taken answer stays in
  // the result even when defaultButton replaces its button.
  result.answer = journal.TakeAnswer(name, &result.scripted);
  // Nothing here can stay open waiting for a person.
  result.button = result.answer && !result.answer->LeavesOpen() ? result.answer->FinalButton() : defaultButton;
  return result;
}

void KORPdmAutoRecordAnswer(const std::string& name, const KORPdmAutoDialogAnswer& answer, const std::string& described) {
  KORUIEntry reply;
  reply.kind = KORUIKind::Dialog;
  reply.event = "answer";
  reply.name = name;
  reply.scripted = answer.scripted;
  reply.result = answer.button;
  reply.answer = described;
  KORUIJournal::Instance().Record(reply);
}
