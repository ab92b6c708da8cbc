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
  // An undo check out runs: the PDM's events it raises treat every file it touches.
  static void SetUndoCheckOutValue(int running) { State().undoCheckOut = running ? 1 : 0; }
  static int AmIInUndoCheckOutOperation() { return State().undoCheckOut; }
  static void ResetUndoCheckOutValue() { State().undoCheckOut = 0; }
  // The files of documents kept checked out by a check in: their revision attributes are mapped again at its
  // end.
  static KORListValKORUnicodeString& filesToUpdateMapping() { return State().toUpdateMapping; }
  // Empties the file lists of the operation, its options staying as they are.
  static void EmptyLists() {
    State().files.RemoveAll();
    State().toUpdateMapping.RemoveAll();
  }
  static void Reset() { State() = {}; }

 private:
  struct Values {
    KORUnicodeString operation;
    int keepCO = 0;
    int keepLocCopy = 0;
    int mapTodo = 0;
    int undoCheckOut = 0;
    KORListValKORUnicodeString files;
    KORListValKORUnicodeString toUpdateMapping;
  };
  static Values& State() {
    static Values values;
    return values;
  }
};
