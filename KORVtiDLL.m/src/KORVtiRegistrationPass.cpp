// The load-time pass shared by the module's libraries: entries tagged with their library, statics undone in reverse.
#include "KORVtiRegistrationPass.h"

#include "KORLibraryStatics.h"
#include "KORString.h"
#include "KORTraceChannel.h"
#include "KORUnicodeString.h"

#include <cstdio>
#include <exception>

// Gathers what a library registers at load under that library's name and takes it back as a whole.
// KORVtiRegistrar runs a routine on its pass; the routine fills dictionary entries, each inside an
// owner scope, and hands over built statics through Built. Undo destroys those statics and then
// removes the entries, called from the destructor or after a routine that threw. The describe
// overloads render values as text.
std::string KORVtiDescribe(const KORTraceChannel& channel) {
  return "trace channel \"" + std::string(channel.GetName().ConvertToChar()) + "\", description \"" +
         channel.GetDescription().ConvertToChar() + "\", " + (channel.IsOn() ? "on" : "off") + ", output \"" +
         channel.GetOutput().ConvertToChar() + "\", buffer " + std::to_string(channel.GetBufferSize());
}

std::string KORVtiDescribe(const KORString& text) { return "8-bit string \"" + std::string(text.ConvertToChar()) + "\""; }

std::string KORVtiDescribe(const KORUnicodeString& text) { return "string \"" + text.ToUTF8() + "\""; }

std::string KORVtiDescribe(int value) { return "integer " + std::to_string(value); }

KORVtiRegistrationPass::KORVtiRegistrationPass(std::string library) : _library(std::move(library)) {}

KORVtiRegistrationPass::~KORVtiRegistrationPass() { Undo(); }

void KORVtiRegistrationPass::InterfaceId(KORMetaClass* interfaceMeta) {
  if (!interfaceMeta) return;
  KORDictionaryOwnerScope owner(_library, KORVtiFrameworkName);
  KORFillDictionary(interfaceMeta->GetIID(), KORMetaClass::ClassId(), interfaceMeta);
}

void KORVtiRegistrationPass::CreateByName(const char* className, KORObjectFactory factory) {
  KORDictionaryOwnerScope owner(_library, KORVtiFrameworkName);
  KORFillDictionary(className, factory);
}

void KORVtiRegistrationPass::Pair(KORMetaClass* classMeta, KORMetaClass* interfaceMeta, KORAdapterCreator creator) {
  KORDictionaryOwnerScope owner(_library, KORVtiFrameworkName);
  KORFillDictionary(classMeta, interfaceMeta, creator, nullptr, 1);
}

// The static joins the list before it is announced, so Undo still destroys it if the announcement
// throws.
void KORVtiRegistrationPass::Built(int number, std::string description, std::function<void()> destroy) {
  _statics.push_back({number, std::move(destroy)});
  KORLibraryStatics::Constructed(_library, number, description);
}

// Statics built as 1, 2, 3 go as 3, 2, 1. Each leaves the list before its destroy runs, so a
// repeated call, as from the destructor after a failed routine, meets none of them twice.
void KORVtiRegistrationPass::Undo() {
  while (!_statics.empty()) {
    Made last = std::move(_statics.back());
    _statics.pop_back();
    last.destroy();
    KORLibraryStatics::Destroyed(_library, last.number);
  }
  KORRemoveDictionaryEntries(_library);
}

// A null library name becomes an empty one. Other exception types leave this constructor, and the
// destruction of _pass then undoes the entries.
KORVtiRegistrar::KORVtiRegistrar(const char* library, Routine routine) : _pass(library ? library : "") {
  try {
    routine(_pass);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: registration failed, nothing of it stays registered: %s\n", _pass.Library().c_str(),
                 error.what());
    _pass.Undo();
  }
}
