#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

using namespace platform;

namespace {
struct SoundFixture : ::testing::Test {
  HeadlessBackend* backend = nullptr;
  std::unique_ptr<Runtime> rt;
  void SetUp() override {
    auto b = std::make_unique<HeadlessBackend>(HeadlessBackend::Options{});
    backend = b.get();
    rt = std::make_unique<Runtime>(std::move(b));
    setRuntime(rt.get());
    rt->library.load(
        R"({"classes": {"box": {}}, "sounds": {"click": {"ms": 100}, "loop": {"ms": 1000}}})");
  }
  std::vector<std::string> logged() {
    std::vector<std::string> out;
    for (auto& e : rt->device().takeLog()) out.push_back(e.str("type") + " " + e.str("name"));
    return out;
  }
};
}  // namespace

// The device's books hold a sound from its play until it is stopped or comes to its end; the log
// has only the plays and stops the game asked for.
TEST_F(SoundFixture, ASoundLeavesTheBooksWhenItEndsOrIsStopped) {
  int completed = 0;
  auto click = rt->sound.play("click");
  click->onComplete = [&] { ++completed; };
  auto loop = rt->sound.play("loop");
  auto unknown = rt->sound.play("missing");
  EXPECT_FALSE(unknown->playing());
  EXPECT_EQ(backend->soundsPlaying(), 2u);

  rt->advance(150);  // the click ends by itself
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(click->playing());
  EXPECT_EQ(backend->soundsPlaying(), 1u);
  click->stop();  // too late: nothing goes to the device
  loop->stop();
  EXPECT_EQ(backend->soundsPlaying(), 0u);
  rt->advance(2000);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"sound.play click", "sound.play loop", "sound.stop loop"}));
}

// Many short sounds in a long run leave nothing behind.
TEST_F(SoundFixture, SoundsThatEndLeaveNothingBehind) {
  for (int i = 0; i < 1000; ++i) {
    rt->sound.play("click");
    rt->advance(50);
  }
  rt->advance(200);
  EXPECT_EQ(backend->soundsPlaying(), 0u);
  EXPECT_EQ(rt->clock.pendingTimers(), 0u);
}
