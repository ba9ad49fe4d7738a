#include "platform/artwork.h"

#include <algorithm>
#include "platform/log.h"

namespace platform {

namespace {
Kind kindOf(const std::string& k, const std::string& context) {
  if (k == "container") return Kind::Container;
  if (k == "clip") return Kind::Clip;
  if (k == "button") return Kind::Button;
  if (k == "text") return Kind::Text;
  if (k == "picture") return Kind::Picture;
  if (k == "rect") return Kind::Rect;
  fatal("artwork: unknown kind \"" + k + "\" in " + context);
}
}  // namespace

void ArtworkLibrary::load(const std::string& text) {
  std::string error;
  auto parsed = Json::parse(text, &error);
  if (!parsed) fatal("artwork: " + error);
  const Json& doc = *parsed;
  if (!doc.isObject()) fatal("artwork: the library is not a JSON object");
  classes_.clear();
  pictures_.clear();
  sounds_.clear();
  frameRate_ = doc.num("frameRate", 30);
  stageW_ = doc["stage"].num("width", 960);
  stageH_ = doc["stage"].num("height", 1708);
  for (auto& [id, p] : doc["pictures"].asObject())
    pictures_[id] = {p.num("w", 0), p.num("h", 0), p.str("svg")};
  for (auto& [name, s] : doc["sounds"].asObject()) sounds_[name] = s;
  for (auto& [name, c] : doc["classes"].asObject()) classes_[name] = c;
  if (classes_.empty()) fatal("artwork: the library has no classes");
}

const PictureInfo* ArtworkLibrary::picture(const std::string& id) const {
  auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : &it->second;
}

double ArtworkLibrary::soundMs(const std::string& name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? 0 : it->second.num("ms", 0);
}

const Json& ArtworkLibrary::soundInfo(const std::string& name) const {
  static const Json none;
  auto it = sounds_.find(name);
  return it == sounds_.end() ? none : it->second;
}

DisplayObject::Ptr ArtworkLibrary::create(const std::string& className) const {
  auto it = classes_.find(className);
  if (it == classes_.end()) fatal("artwork: class \"" + className + "\" not found");
  auto obj = buildElement(it->second, 0);
  obj->className = className;
  if (obj->name.empty()) obj->name = className;
  return obj;
}

DisplayObject::Ptr ArtworkLibrary::build(const Json& element) const { return buildElement(element, 0); }

DisplayObject::Ptr ArtworkLibrary::buildElement(const Json& e, int depth) const {
  if (depth > 40) fatal("artwork: classes nest too deep (a class that contains itself?)");
  // An instance of a class: the class's element with this element's keys over it.
  const Json* base = nullptr;
  std::string cls = e.str("class");
  if (!cls.empty()) {
    auto it = classes_.find(cls);
    if (it == classes_.end()) fatal("artwork: class \"" + cls + "\" not found");
    base = &it->second;
  }
  auto get = [&](const std::string& k) -> const Json& {
    if (e.has(k)) return e[k];
    return base ? (*base)[k] : e[k];
  };
  auto num = [&](const std::string& k, double d) { return get(k).asNumber(d); };
  auto str = [&](const std::string& k, const std::string& d) {
    const Json& v = get(k);
    return v.isString() ? v.asString() : d;
  };
  std::string kindName = str("kind", "container");
  std::string context = e.str("name", cls.empty() ? "an unnamed element" : cls);
  auto obj = std::make_shared<DisplayObject>(kindOf(kindName, context));
  obj->name = e.str("name", base ? base->str("name", cls) : "");
  obj->className = cls;
  obj->x = num("x", 0);
  obj->y = num("y", 0);
  obj->scaleX = num("scaleX", 1);
  obj->scaleY = num("scaleY", 1);
  obj->rotation = num("rotation", 0);
  obj->alpha = num("alpha", 1);
  obj->visible = get("visible").asBool(true);
  obj->mouseEnabled = get("taps").asBool(true);
  obj->mouseChildren = get("tapChildren").asBool(true);
  const Json& frames = e["frames"];
  if (frames.isArray() && !frames.asArray().empty()) {
    obj->firstFrame = static_cast<int>(frames.asArray()[0].asNumber(0));
    obj->lastFrame = frames.asArray().size() > 1 ? static_cast<int>(frames.asArray()[1].asNumber(0))
                                                 : obj->firstFrame;
  }
  switch (obj->kind) {
    case Kind::Picture: {
      obj->picture = str("picture", "");
      const PictureInfo* pi = picture(obj->picture);
      if (!pi) fatal("artwork: picture \"" + obj->picture + "\" of " + context + " not found");
      obj->w = num("w", pi->w);
      obj->h = num("h", pi->h);
      obj->ox = num("ox", 0);
      obj->oy = num("oy", 0);
      break;
    }
    case Kind::Rect:
      obj->w = num("w", 0);
      obj->h = num("h", 0);
      obj->ox = num("ox", 0);
      obj->oy = num("oy", 0);
      obj->fill = str("fill", "#ffffff");
      obj->stroke = str("stroke", "");
      obj->strokeWidth = num("strokeWidth", 0);
      obj->radius = num("radius", 0);
      break;
    case Kind::Text:
      obj->text = str("text", "");
      obj->textStyle.w = num("w", 200);
      obj->textStyle.h = num("h", 50);
      obj->textStyle.size = num("size", 32);
      obj->textStyle.color = str("color", "#ffffff");
      obj->textStyle.align = str("align", "left");
      obj->textStyle.bold = get("bold").asBool(false);
      obj->textStyle.font = str("font", "sans-serif");
      break;
    default:
      break;
  }
  int highest = 1;
  for (auto& c : get("children").asArray()) {
    auto child = buildElement(c, depth + 1);
    highest = std::max({highest, child->firstFrame, child->lastFrame});
    obj->addChild(child);
  }
  if (obj->kind == Kind::Clip) {
    std::map<std::string, int> labels;
    for (auto& [label, f] : get("labels").asObject()) labels[label] = static_cast<int>(f.asNumber(1));
    for (auto& [label, f] : labels) highest = std::max(highest, f);
    obj->setFrames(static_cast<int>(num("totalFrames", highest)), std::move(labels));
    if (get("playing").asBool(false)) obj->play();
  }
  return obj;
}

}  // namespace platform
