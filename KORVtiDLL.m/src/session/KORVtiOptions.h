// KORVtiOptions: integration options read from the environment once, as static operations only.
#pragma once

class KORVtiOptions {
 public:
  // Which links make a document dirty in the PDM sense.
  enum DBLinkDirtyEnum { NoLink = 0, AllLinks = 1, AllButContextualLinks = 2 };
  // From KORVA_HOLVANE_DBLINKDIRTY: unset or unknown 1, "NONE" 0, "EXCEPTCONTEXTUAL(LINK)" 2 (any case).
  static DBLinkDirtyEnum GetDBLD();
  // 1 when KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS is "1", "TRUE" or "YES" (any case).
  static int ShowNoneActions();
  // Forgets the answers, as a new process would start.
  static void Reset();

 private:
  KORVtiOptions() = delete;
};
