/*
 * Turns a JSON library of classes, pictures and sounds into trees of display objects. Loading
 * keeps each class as raw JSON; the first request for a class reads it recursively into a tree of
 * plain properties, which is cached, and stamping copies that tree into new objects. Loading has
 * to come before creating, since reading an element looks up both classes and pictures. An unknown
 * kind, picture or nested class therefore stops the program when the class is first created, not
 * at load.
 */
#include "platform/artwork.h"

#include <algorithm>
#include "platform/log.h"

namespace platform {

namespace {
// An element's keys as the artwork gives them: its own, else those of the class it is an instance
// of (base), else the default.
struct ElementKeys {
  // Both point at JSON held elsewhere, so an ElementKeys must not outlive the read it serves. base
  // is null for an element without a class.
  const Json& e;
  const Json* base;
  const Json& get(const std::string& k) const {
    // The lookup goes one level: a "class" key inside base is not followed.
    if (e.has(k)) return e[k];
    return base ? (*base)[k] : e[k];
  }
  double num(const std::string& k, double d) const { return get(k).asNumber(d); }
  // An own key that is not a string gives d, not the class's value, because get() has already
  // settled on the own key.
  std::string str(const std::string& k, const std::string& d) const {
    const Json& v = get(k);
    return v.isString() ? v.asString() : d;
  }
};

Kind kindOf(const std::string& k, const std::string& context) {
  if (k == "container") return Kind::Container;
  if (k == "clip") return Kind::Clip;
  if (k == "button") return Kind::Button;
  if (k == "text") return Kind::Text;
  if (k == "picture") return Kind::Picture;
  if (k == "rect") return Kind::Rect;
  // No return follows, so this relies on fatal() not coming back.
  fatal("artwork: unknown kind \"" + k + "\" in " + context);
}

// Position, scale, rotation, alpha, visibility, taps, and the frames of the parent clip the element
// exists on (its own key only: a class's frames are where its instances say).
void readPlacement(DisplayProps& obj, const ElementKeys& keys) {
  obj.x = keys.num("x", 0);
  obj.y = keys.num("y", 0);
  obj.scaleX = keys.num("scaleX", 1);
  obj.scaleY = keys.num("scaleY", 1);
  obj.rotation = keys.num("rotation", 0);
  obj.alpha = keys.num("alpha", 1);
  obj.visible = keys.get("visible").asBool(true);
  obj.mouseEnabled = keys.get("taps").asBool(true);
  obj.mouseChildren = keys.get("tapChildren").asBool(true);
  // The control's name as a person says it; on a clip, one a frame.
  const Json& say = keys.get("say");
  if (say.isString()) obj.say = {say.asString()};
  else if (say.isArray())
    for (const auto& v : say.asArray()) obj.say.push_back(v.asString());
  const Json& touch = keys.get("touch");
  // Only a list of exactly four entries sets touchArea; one of another length is passed over.
  if (touch.isArray() && touch.asArray().size() == 4) {
    const auto& t = touch.asArray();
    obj.touchArea = Rect{t[0].asNumber(0), t[1].asNumber(0), t[2].asNumber(0), t[3].asNumber(0)};
  }
  const Json& frames = keys.e["frames"];
  if (frames.isArray() && !frames.asArray().empty()) {
    // One entry means a single frame: [3] gives 3 to 3, [2, 5] gives 2 to 5.
    obj.firstFrame = static_cast<int>(frames.asArray()[0].asNumber(0));
    obj.lastFrame = frames.asArray().size() > 1 ? static_cast<int>(frames.asArray()[1].asNumber(0))
                                                : obj.firstFrame;
  }
}

// The kind's own keys: a picture's id and size, a rectangle's shape and colours, a text's style.
void readLook(DisplayProps& obj, const ElementKeys& keys, const std::string& context,
              const ArtworkLibrary& library) {
  // kind must be set before this call, as it decides which keys are read.
  switch (obj.kind) {
    case Kind::Picture: {
      obj.picture = keys.str("picture", "");
      const PictureInfo* pi = library.picture(obj.picture);
      if (!pi) fatal("artwork: picture \"" + obj.picture + "\" of " + context + " not found");
      // Without its own or its class's size, a picture takes the size listed in the library.
      obj.w = keys.num("w", pi->w);
      obj.h = keys.num("h", pi->h);
      obj.ox = keys.num("ox", 0);
      obj.oy = keys.num("oy", 0);
      break;
    }
    case Kind::Rect:
      obj.w = keys.num("w", 0);
      obj.h = keys.num("h", 0);
      obj.ox = keys.num("ox", 0);
      obj.oy = keys.num("oy", 0);
      obj.fill = keys.str("fill", "#ffffff");
      obj.stroke = keys.str("stroke", "");
      obj.strokeWidth = keys.num("strokeWidth", 0);
      obj.radius = keys.num("radius", 0);
      break;
    case Kind::Text:
      obj.text = keys.str("text", "");
      obj.textStyle.w = keys.num("w", 200);
      obj.textStyle.h = keys.num("h", 50);
      obj.textStyle.size = keys.num("size", 32);
      obj.textStyle.color = keys.str("color", "#ffffff");
      obj.textStyle.align = keys.str("align", "left");
      obj.textStyle.bold = keys.get("bold").asBool(false);
      obj.textStyle.font = keys.str("font", "sans-serif");
      break;
    default: break;
  }
}
}  // namespace

void ArtworkLibrary::load(const std::string& text) {
  std::string error;
  auto parsed = Json::parse(text, &error);
  if (!parsed) fatal("artwork: " + error);
  const Json& doc = *parsed;
  if (!doc.isObject()) fatal("artwork: the library is not a JSON object");
  classes_.clear();
  // These elements were read from the old classes, so they have to go together with them;
  // otherwise create() would keep stamping the previous artwork.
  readClasses_.clear();
  pictures_.clear();
  sounds_.clear();
  soundLengths_.clear();
  frameRate_ = doc.num("frameRate", 30);
  stageW_ = doc["stage"].num("width", 960);
  stageH_ = doc["stage"].num("height", 1708);
  for (auto& [id, p] : doc["pictures"].asObject())
    pictures_[id] = {p.num("w", 0), p.num("h", 0), p.str("svg")};
  for (auto& [name, s] : doc["sounds"].asObject()) {
    sounds_[name] = s;
    soundLengths_[name] = s.num("ms", 0);
  }
  for (auto& [name, c] : doc["classes"].asObject()) classes_[name] = c;
  if (classes_.empty()) fatal("artwork: the library has no classes");
}

// The pointer leads into pictures_, so it is good only until the next load. An unknown id gives
// null.
const PictureInfo* ArtworkLibrary::picture(const std::string& id) const {
  auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : &it->second;
}

// An unknown name gives nullopt, while a listed sound without "ms" gives 0.
std::optional<double> ArtworkLibrary::soundMs(const std::string& name) const {
  auto it = soundLengths_.find(name);
  if (it == soundLengths_.end()) return std::nullopt;
  return it->second;
}

const Json& ArtworkLibrary::soundInfo(const std::string& name) const {
  // Static, so that the reference returned for an unknown name outlives the call.
  static const Json none;
  auto it = sounds_.find(name);
  return it == sounds_.end() ? none : it->second;
}

DisplayObject::Ptr ArtworkLibrary::create(const std::string& className) const {
  // Only the class asked for is cached; classes nested in it are read into its tree and get no
  // entries of their own.
  auto read = readClasses_.find(className);
  if (read == readClasses_.end()) {
    auto it = classes_.find(className);
    if (it == classes_.end()) fatal("artwork: class \"" + className + "\" not found");
    Element element = readElement(it->second, 0);
    // Name and class name are set before the element is cached, so each later stamp carries them
    // too.
    element.props.className = className;
    if (element.props.name.empty()) element.props.name = className;
    read = readClasses_.emplace(className, std::move(element)).first;
  }
  return stamp(read->second);
}

// Nothing is cached here: the JSON is read again on each call, and an element with neither name
// nor class keeps an empty name.
DisplayObject::Ptr ArtworkLibrary::build(const Json& element) const {
  return stamp(readElement(element, 0));
}

ArtworkLibrary::Element ArtworkLibrary::readElement(const Json& e, int depth) const {
  // The top element has depth 0 and each child one more. A class that contains itself would
  // recurse without end; here it stops at depth 41.
  if (depth > 40) fatal("artwork: classes nest too deep (a class that contains itself?)");
  // An instance of a class: the class's element with this element's keys over it.
  std::string cls = e.str("class");
  const ElementKeys keys{e, cls.empty() ? nullptr : &classElement(cls)};
  std::string context = e.str("name", cls.empty() ? "an unnamed element" : cls);
  Element out;
  DisplayProps& props = out.props;
  props.kind = kindOf(keys.str("kind", "container"), context);
  props.name = e.str("name", keys.base ? keys.base->str("name", cls) : "");
  props.className = cls;
  readPlacement(props, keys);
  readLook(props, keys, context, *this);
  // The highest frame any child is placed on (at least 1).
  int highest = 1;
  // An element's own "children" list replaces its class's list whole; the two are not merged.
  for (auto& c : keys.get("children").asArray()) {
    out.children.push_back(readElement(c, depth + 1));
    const DisplayProps& child = out.children.back().props;
    highest = std::max({highest, child.firstFrame, child.lastFrame});
  }
  if (props.kind == Kind::Clip) {
    // A clip's frame count is at least its children's and labels' highest frame.
    for (auto& [label, f] : keys.get("labels").asObject())
      out.labels[label] = static_cast<int>(f.asNumber(1));
    for (auto& [label, f] : out.labels) highest = std::max(highest, f);
    // The highest frame is only the default. Children on frames 1 to 3 and 5 with a label at 8
    // give 8, but a totalFrames key takes precedence.
    out.totalFrames = static_cast<int>(keys.num("totalFrames", highest));
    out.playing = keys.get("playing").asBool(false);
  }
  return out;
}

DisplayObject::Ptr ArtworkLibrary::stamp(const Element& element) const {
  auto obj = std::make_shared<DisplayObject>(element.props.kind);
  // Copies only the properties; children, frames and playing are set through the object's own
  // calls below. The cached element stays unchanged, so it can be stamped again.
  static_cast<DisplayProps&>(*obj) = element.props;
  for (const Element& c : element.children) obj->addChild(stamp(c));
  if (obj->kind == Kind::Clip) {
    obj->setFrames(element.totalFrames, element.labels);
    if (element.playing) obj->play();
  }
  return obj;
}

// Returns a reference into classes_, whose address readElement keeps as base while it reads, so
// classes_ must not change during a read.
const Json& ArtworkLibrary::classElement(const std::string& className) const {
  auto it = classes_.find(className);
  if (it == classes_.end()) fatal("artwork: class \"" + className + "\" not found");
  return it->second;
}

}  // namespace platform
