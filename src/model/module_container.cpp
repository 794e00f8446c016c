#include "model/module_container.h"

#include <memory>
#include <mutex>

#include "model/model_container.h"

namespace zora {

namespace {

struct ContainerStore {
  std::mutex guard;
  std::unique_ptr<TEvList> list;
};

ContainerStore& store() {
  static ContainerStore s;
  return s;
}

}  // namespace

void StartModuleContainer() {
  ContainerStore& s = store();
  std::lock_guard lock(s.guard);
  s.list = std::make_unique<TEvList>();
}

void StopModuleContainer() {
  ContainerStore& s = store();
  std::lock_guard lock(s.guard);
  s.list.reset();
}

bool ModuleContainerStarted() {
  ContainerStore& s = store();
  std::lock_guard lock(s.guard);
  return s.list != nullptr;
}

}  // namespace zora
