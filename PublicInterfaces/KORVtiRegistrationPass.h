// KORVtiRegistrationPass: what each of the module's libraries runs once at load, from its one static
// registrar: dictionary entries under the module's framework and static objects in table order; undone at unload.
#pragma once

#include "KORDictionary.h"
#include "KORVtiFramework.h"
#include "KORVtiStatic.h"

#include <functional>
#include <string>
#include <vector>

class KORString;
class KORTraceChannel;
class KORUnicodeString;

// What the listing of the static objects shows of a value; types without an overload show their name only.
std::string KORVtiDescribe(const KORTraceChannel& channel);
std::string KORVtiDescribe(const KORString& text);
std::string KORVtiDescribe(const KORUnicodeString& text);
std::string KORVtiDescribe(int value);
template <class T>
std::string KORVtiDescribe(const T&) {
  return {};
}

// The order of the rows is the order of the module's table of dictionary entries and static objects. It is
// the only order anything may count on, since the objects of one library are made one after the other by
// that library's routine and by nothing else (never by static initialisation). Each static object carries
// its row number in that table: the listing of the static objects (`korva --list-registrations`) shows it,
// so that a reader can match an object to its row; the pass destroys the objects in the reverse of the
// order they were made. A row of a class not written yet is kept as a comment at its place, so that the
// class, once written, enters there.
//
// A class of the module enters its rows at their place in its library's routine, for example:
//   pass.CreateByName("KORVtiSave", &fctCreateKORVtiSave);               // from KORImplementFactory(KORVtiSave)
//   pass.Pair(KORVtiDBConnection::MetaObject(), KORIDBConnection::MetaObject(),
//             &CreateTIEKORIDBConnectionKORVtiDBConnection);              // from KORImplementTIE(...)
//   pass.Static(KORVtiBulkLoadingProcess::_listSelectedPaths, 4, "KORVtiBulkLoadingProcess::_listSelectedPaths");
// where the class declares `static KORVtiStatic<KORListValKORUnicodeString> _listSelectedPaths;`.
class KORVtiRegistrationPass {
 public:
  explicit KORVtiRegistrationPass(std::string library);
  // Destroys the static objects in reverse order of construction, then removes the library's entries.
  ~KORVtiRegistrationPass();
  KORVtiRegistrationPass(const KORVtiRegistrationPass&) = delete;
  KORVtiRegistrationPass& operator=(const KORVtiRegistrationPass&) = delete;

  // Interface identifier entry of an interface the module declares.
  void InterfaceId(KORMetaClass* interfaceMeta);
  // Create-by-name entry: the class name and its `fctCreate` factory.
  void CreateByName(const char* className, KORObjectFactory factory);
  // Class and interface pair: no second creator, flag 1.
  void Pair(KORMetaClass* classMeta, KORMetaClass* interfaceMeta, KORAdapterCreator creator);

  // Builds static object `number` of the table in its slot; `name` says whose it is in the listing.
  template <class T, class... Args>
  T& Static(KORVtiStatic<T>& slot, int number, std::string name, Args&&... args) {
    T& made = slot.Construct(std::forward<Args>(args)...);
    std::string value = KORVtiDescribe(made);
    Built(number, value.empty() ? std::move(name) : name + " = " + value, [&slot] { slot.Destroy(); });
    return made;
  }

  // Undoes everything made so far (also used when the pass fails half-way).
  void Undo();

  const std::string& Library() const { return _library; }

 private:
  void Built(int number, std::string description, std::function<void()> destroy);

  struct Made {
    int number;
    std::function<void()> destroy;
  };
  std::string _library;
  std::vector<Made> _statics;
};

// The one static object of each of the module's libraries: runs the library's pass when it loads, and undoes
// it when it unloads. A pass that fails is undone at once and reported, so that a load never ends the host.
class KORVtiRegistrar {
 public:
  using Routine = void (*)(KORVtiRegistrationPass& pass);
  KORVtiRegistrar(const char* library, Routine routine);
  KORVtiRegistrar(const KORVtiRegistrar&) = delete;
  KORVtiRegistrar& operator=(const KORVtiRegistrar&) = delete;

 private:
  KORVtiRegistrationPass _pass;
};
