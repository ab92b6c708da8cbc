// The host's roll of the session back to its files: the modified documents are taken out and opened again
// as their files hold them. While it lives it is the one roll command of the process; its state tells
// subscribers what the documents' events they receive mean.
#pragma once

#include <WinHResult.h>

class KORSessionRollCmd {
 public:
  // The host's states: not started, documents coming back from their files (their names are given to them
  // again, which is no rename), done.
  static constexpr int kNotStarted = 0;
  static constexpr int kReloading = -3;
  static constexpr int kDone = 1;

  // The roll command that lives, null when none does.
  static KORSessionRollCmd* PtrRollCmd();

  // Becomes the current roll command; one made while another lives takes its place until it goes.
  KORSessionRollCmd();
  ~KORSessionRollCmd();
  KORSessionRollCmd(const KORSessionRollCmd&) = delete;
  KORSessionRollCmd& operator=(const KORSessionRollCmd&) = delete;

  int GetState() const { return _state; }
  void SetState(int state) { _state = state; }

  // Takes every modified document of the session that has a file out and opens it again from that file, in
  // the session's order; E_FAIL when one could not be opened again (the others are). The state is
  // kReloading meanwhile and kDone after.
  HRESULT Run();

 private:
  int _state = kNotStarted;
  KORSessionRollCmd* _previous = nullptr;
};
