/*
 * Turns dialog and notification requests into JSON objects with all their fields, and reads a
 * backend's text log back as separate entries.
 */
#include "platform/backend.h"

namespace platform {

Json requestJson(const DialogRequest& r) {
  Json j, buttons;
  j.set("title", r.title);
  j.set("message", r.message);
  buttons.array();
  for (const auto& b : r.buttons) buttons.push(b);
  j.set("buttons", buttons);
  return j;
}

Json requestJson(const NotificationRequest& r) {
  Json j, payload;
  j.set("id", r.id);
  j.set("firstDueWallMs", r.firstDueWallMs);
  j.set("repeatIntervalMs", r.repeatIntervalMs);
  j.set("title", r.title);
  j.set("body", r.body);
  j.set("actionLabel", r.actionLabel);
  payload.object();
  for (const auto& [k, v] : r.payload) payload.set(k, v);
  j.set("payload", payload);
  return j;
}

std::vector<Json> Backend::takeLog() {
  // Text that does not parse gives an empty list, just as an empty log does.
  auto doc = Json::parse(takeLogText());
  return doc ? doc->asArray() : std::vector<Json>{};
}

}  // namespace platform
