// Small classes and interfaces the component-model tests register: a host type with a tie, an object
// adapter, a data extension with further extended types and a code extension, each counting its lives.
#pragma once

#include "KORDictionary.h"
#include "KORICreateInstance.h"
#include "KORTie.h"

#include <gtest/gtest.h>
#include <string>

namespace omtest {

struct Lives {
  int made = 0;
  int destroyed = 0;
};
Lives& HostLives();
Lives& ExtensionLives();
Lives& CodeExtensionLives();

class KORITestGreeter : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual std::string Greet(const std::string& who) = 0;
  virtual int Add(int a, int b) = 0;
};
KORDeclareHandle(KORITestGreeter);

template <class Impl>
class TIEKORITestGreeter : public KORTieBase<KORITestGreeter, Impl> {
 public:
  using KORTieBase<KORITestGreeter, Impl>::KORTieBase;
  std::string Greet(const std::string& who) override { return this->Target()->Greet(who); }
  int Add(int a, int b) override { return this->Target()->Add(a, b); }
};

class KORITestCounter : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual int Next() = 0;
};
KORDeclareHandle(KORITestCounter);

template <class Impl>
class TIEKORITestCounter : public KORTieBase<KORITestCounter, Impl> {
 public:
  using KORTieBase<KORITestCounter, Impl>::KORTieBase;
  int Next() override { return this->Target()->Next(); }
};

// A host object type answering KORITestGreeter through a tie.
class KORTestHost : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORTestHost() { ++HostLives().made; }
  ~KORTestHost() override { ++HostLives().destroyed; }
  std::string Greet(const std::string& who) { return "hello " + who; }
  int Add(int a, int b) { return a + b; }
};

// A class that is its own KORITestGreeter (object adapter).
class KORTestBoaGreeter : public KORITestGreeter {
  KORDeclareClass
 public:
  std::string Greet(const std::string& who) override { return "boa " + who; }
  int Add(int a, int b) override { return a * b; }
};

// Data extension of "KORTestHost", also of "KORTestOtherType" and "KORTestThirdType".
class KORETestCounter : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORETestCounter() { ++ExtensionLives().made; }
  ~KORETestCounter() override { ++ExtensionLives().destroyed; }
  int Next() { return ++_count; }

 private:
  int _count = 0;
};

// Code extension of "KORTestHost" making new hosts.
class KORETestHostCreate : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORETestHostCreate() { ++CodeExtensionLives().made; }
  ~KORETestHostCreate() override { ++CodeExtensionLives().destroyed; }
  HRESULT CreateInstance(void** out);
};

KORDeclareFactory(KORTestHost);
KORDeclareTIECreator(KORITestGreeter, KORTestHost);
KORDeclareBOACreator(KORITestGreeter, KORTestBoaGreeter);
KORDeclareTIECreator(KORITestCounter, KORETestCounter);
KORDeclareTIECreator(KORICreateInstance, KORETestHostCreate);

constexpr const char* kTestLibrary = "KORObjectModelerTests";
constexpr const char* kTestFramework = "KORObjectModelerTestFW";

// Registers the classes above for one test, under the test library, and removes them after it.
class ComponentModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace omtest
