#include "isam/format/isam_file.h"

#include <algorithm>
#include <new>

#include "platform/free_memory.h"

namespace isam {

namespace {
uint64_t DescriptorTableCharge(const IsamFile& file) { return file.keys.size() * sizeof(KeyDescriptor); }
}  // namespace

std::vector<IsamFile*> openFiles;

bool IsRegistered(const IsamFile* file) {
  return std::find(openFiles.begin(), openFiles.end(), file) != openFiles.end();
}

bool IsSingleUser(const IsamFile& file) { return file.netState == nullptr || networkKind == 0; }

bool Register(IsamFile* file) {
  try {
    openFiles.push_back(file);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Unregister(IsamFile* file) { std::erase(openFiles, file); }

IsamFile* NewIsamFile() {
  if (!platform::TakeMemory(sizeof(IsamFile))) return nullptr;
  IsamFile* file = new (std::nothrow) IsamFile;
  if (file == nullptr) platform::GiveBackMemory(sizeof(IsamFile));
  return file;
}

bool MakeDescriptorTable(IsamFile& file, int keyCount) {
  uint64_t charge = static_cast<uint64_t>(keyCount + 1) * sizeof(KeyDescriptor);
  if (!platform::TakeMemory(charge)) return false;
  try {
    file.keys.assign(static_cast<size_t>(keyCount + 1), KeyDescriptor{});
  } catch (const std::bad_alloc&) {
    platform::GiveBackMemory(charge);
    return false;
  }
  return true;
}

bool AttachNetState(IsamFile& file) {
  if (!platform::TakeMemory(sizeof(NetState))) return false;
  file.netState.reset(new (std::nothrow) NetState);
  if (file.netState == nullptr) platform::GiveBackMemory(sizeof(NetState));
  return file.netState != nullptr;
}

void DetachNetState(IsamFile& file) {
  if (file.netState == nullptr) return;
  file.netState.reset();
  platform::GiveBackMemory(sizeof(NetState));
}

void ReleaseIsamFile(IsamFile* file) {
  if (file == nullptr) return;
  DetachNetState(*file);
  platform::GiveBackMemory(DescriptorTableCharge(*file));
  delete file;
  platform::GiveBackMemory(sizeof(IsamFile));
}

}  // namespace isam
