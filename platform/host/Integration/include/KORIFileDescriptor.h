// KORIFileDescriptor: what the host tells of a file it describes without the file's document: when the
// file was last written.
#pragma once

#include <KORBaseUnknown.h>
#include <KORTie.h>

#include <ctime>

class KORIFileDescriptor : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The file's last modification time on disk, in seconds; E_FAIL when the file cannot be read.
  virtual HRESULT GetTimeStamp(std::time_t& stamp) = 0;
};
KORDeclareHandle(KORIFileDescriptor);

template <class Impl>
class TIEKORIFileDescriptor : public KORTieBase<KORIFileDescriptor, Impl> {
 public:
  using KORTieBase<KORIFileDescriptor, Impl>::KORTieBase;
  HRESULT GetTimeStamp(std::time_t& stamp) override { return this->Target()->GetTimeStamp(stamp); }
};
