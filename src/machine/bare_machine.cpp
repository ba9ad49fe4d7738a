// Until the machine frame lands, a machine is its bare artwork.
#include "platform/runtime.h"
#include "shell/main.h"

namespace shell {

namespace {
// A MachinePage with a view and an id but no play: its event and action methods do nothing, it
// reports no pay chart, and its state is an empty object.
class BareMachine : public MachinePage {
 public:
  // The machine's name serves twice, as the artwork class to create and as the view's name, by
  // which a path can find it.
  BareMachine(rules::MachineId id, Main& main) : id_(id), view_(main.rt.create(std::string(rules::machineName(id)))) {
    view_->name = std::string(rules::machineName(id));
  }
  rules::MachineId id() const override { return id_; }
  platform::DisplayObject::Ptr view() override { return view_; }
  void meOnStage() override {}
  void removed() override {}
  void countWin(double) override {}
  bool hasPayChart() const override { return false; }
  void openPayChart() override {}
  void showSoundFrame(int) override {}
  platform::Json stateFields() const override { return platform::Json(platform::Json::Object{}); }

 private:
  rules::MachineId id_;
  platform::DisplayObject::Ptr view_;
};
}  // namespace

std::shared_ptr<MachinePage> createMachinePage(rules::MachineId id, Main& main) {
  return std::make_shared<BareMachine>(id, main);
}

}  // namespace shell
