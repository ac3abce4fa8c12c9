// Parameter types: declared types from the chunk's type information, vectors recognised from
// their members, and what the type system detects from each parameter's use.
#include <algorithm>

#include "types/internal.h"

namespace decompiler {

std::vector<uint8_t> rawParamTypeTags(std::string_view typeInfo, int count) {
  if (typeInfo.empty() || count <= 0) return {};
  Reader r(typeInfo);
  auto size = r.Varint();
  if (!size.ok() || *size < 2) return {};
  if (!r.Varint().ok() || !r.Varint().ok()) return {};
  auto bytes = r.Read(static_cast<int64_t>(*size));
  if (!bytes.ok()) return {};
  std::string_view fn = *bytes;
  if (static_cast<uint8_t>(fn[0]) != 5) return {};
  int64_t n = std::min<int64_t>(count, static_cast<uint8_t>(fn[1]));
  n = std::min<int64_t>(n, static_cast<int64_t>(fn.size()) - 2);
  if (n <= 0) return {};
  return std::vector<uint8_t>(fn.begin() + 2, fn.begin() + 2 + n);
}

namespace {

// A userdata parameter whose every member is a vector member and that shows an axis.
bool looksLikeVector(const ParamEvidence& ev) {
  const EvidenceSet fields = ev.AllFields();
  const EvidenceSet& methods = ev.MethodsCalled;
  if (fields.empty() && methods.empty()) return false;
  for (const std::string& n : fields)
    if (!isVectorMemberName(n)) return false;
  for (const std::string& n : methods)
    if (!isVectorMemberName(n)) return false;
  int axes = 0;
  for (std::string_view a : {"X", "Y", "Z", "x", "y", "z"}) axes += fields.count(a) ? 1 : 0;
  if (axes >= 2) return true;
  return axes == 1 && (fields.count("Magnitude") || fields.count("Unit") || methods.count("Dot") ||
                       methods.count("Cross"));
}

// The annotation text for a type system's answer, or "" when the answer is no Luau type this
// system could write (a detector may answer anything; the header must stay valid Luau).
std::string annotationFor(std::string_view answer, bool optional) {
  InferredType t = parseAnnotationType(answer);
  if (t.Kind == TypeKind::Any || t.Kind == TypeKind::Unset) return std::string();
  t.Optional = t.Optional || optional;
  return t.Annotation();
}

}  // namespace

std::optional<std::vector<std::string>> resolveParamTypes(const facts& f,
                                                          const ExternalTypeDetector* detector,
                                                          const Proto& proto) {
  const int params = proto.Parameters;
  if (params <= 0) return proto.ParamTypes;
  static const std::vector<std::string> kNoTypes;
  const std::vector<std::string>& declared = proto.ParamTypes ? *proto.ParamTypes : kNoTypes;
  auto hasDeclared = [&](int i) {
    return static_cast<size_t>(i) < declared.size() && !declared[static_cast<size_t>(i)].empty();
  };

  const std::vector<uint8_t> tags = rawParamTypeTags(proto.TypeInfo, params);
  const bool detects = detector && detector->DetectParamType;
  bool work = detects;
  for (size_t i = 0; !work && i < tags.size(); ++i)
    work = (tags[i] & 0x7F) == 7 && !hasDeclared(static_cast<int>(i));
  if (!work) return proto.ParamTypes;

  std::vector<std::string> result(static_cast<size_t>(params));
  std::copy_n(declared.begin(), std::min<size_t>(declared.size(), result.size()), result.begin());
  bool changed = !declared.empty();
  for (int j = 0; j < params; ++j) {
    if (!result[static_cast<size_t>(j)].empty()) continue;
    const uint8_t tag = static_cast<size_t>(j) < tags.size() ? tags[static_cast<size_t>(j)] : 0;
    const bool userdata = (tag & 0x7F) == 7;
    if (!userdata && !detects) continue;
    const ParamEvidence ev = collectParamEvidence(&f, j, tag, proto);
    std::string text;
    if (userdata && looksLikeVector(ev)) text = "vector";
    if (text.empty() && detects) text = detector->DetectParamType(ev);
    text = text.empty() ? std::string() : annotationFor(text, ev.Optional);
    if (text.empty()) continue;
    result[static_cast<size_t>(j)] = std::move(text);
    changed = true;
  }
  if (!changed) return std::nullopt;
  return result;
}

}  // namespace decompiler
