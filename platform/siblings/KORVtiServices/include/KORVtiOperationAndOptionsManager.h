// KORVtiOperationAndOptionsManager: the options and file lists of the PDM life-cycle operation that runs,
// held between its start and its end; Reset when it ends.
#pragma once

#include <KORListVal.h>
#include <KORUnicodeString.h>

class KORVtiOperationAndOptionsManager {
 public:
  static void SetOperation(const KORUnicodeString& name) { State().operation = name; }
  static const KORUnicodeString& GetOperation() { return State().operation; }
  // Keep the document checked out after a check in; keep the local copy after an undo check out.
  static void SetKeepCO(int keep) { State().keepCO = keep ? 1 : 0; }
  static int GetKeepCO() { return State().keepCO; }
  static void SetKeepLocCopy(int keep) { State().keepLocCopy = keep ? 1 : 0; }
  static int GetKeepLocCopy() { return State().keepLocCopy; }
  // The PDM attributes are to be mapped into the documents once a check out or release ends.
  static void SetMapTodoAfterCORelease(int todo) { State().mapTodo = todo ? 1 : 0; }
  static int GetMapTodoAfterCORelease() { return State().mapTodo; }
  // The files the operation works on.
  static void SetFiles(KORListValKORUnicodeString files) { State().files = std::move(files); }
  static const KORListValKORUnicodeString& GetFiles() { return State().files; }
  static void Reset() { State() = {}; }

 private:
  struct Values {
    KORUnicodeString operation;
    int keepCO = 0;
    int keepLocCopy = 0;
    int mapTodo = 0;
    KORListValKORUnicodeString files;
  };
  static Values& State() {
    static Values values;
    return values;
  }
};
