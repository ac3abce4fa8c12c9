// Parameter-type detection for the built-in "roblox" system: a parameter's evidence is turned into
// a Roblox class or datatype name by an ordered chain of guard, class, datatype and dump rules.
#include "types/internal.h"

namespace decompiler {

// Answers only when the guards name a single class. With none there is nothing to go on, and with
// two, such as Part and Model, neither can be preferred, so the result is empty. The empty string
// is the "no type" answer throughout the detection.
std::string DetectRobloxFromIsAGuard(const ParamEvidence& ev) {
  if (ev.IsAGuards.size() != 1) return std::string();
  // The size test above is what makes dereferencing begin() valid.
  const std::string& cls = *ev.IsAGuards.begin();
  return IsRobloxClassName(cls) ? cls : std::string();
}

// Same single-guard rule as for IsA, but the name must pass as a datatype. The answer "Instance"
// is special to detectRobloxParamTypeWithDump, which keeps looking for a more exact class.
std::string DetectRobloxFromTypeofGuard(const ParamEvidence& ev) {
  if (ev.TypeofGuards.size() != 1) return std::string();
  const std::string& name = *ev.TypeofGuards.begin();
  return isRobloxDatatypeName(name) ? name : std::string();
}

// Evidence is tried from strong to weak: one distinctive method or field is enough, while names
// that other objects or plain tables also use need support from the userdata flag or from each
// other.
bool DetectRobloxPlayer(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"Kick", "GetRankInGroup", "GetRoleInGroup", "IsInGroup", "IsFriendsWith",
                       "GetFriendsOnline", "LoadCharacter", "LoadCharacterWithHumanoidDescription",
                       "RequestStreamAroundAsync", "GetJoinData", "GetNetworkPing",
                       "HasAppearanceLoaded", "DistanceFromCharacter"}))
    return true;
  if (ev.HasAnyField({"UserId", "AccountAge", "PlayerGui", "PlayerScripts", "StarterGear",
                      "CharacterAdded", "CharacterRemoving", "CharacterAppearanceLoaded",
                      "MembershipType", "FollowUserId", "CameraMaxZoomDistance",
                      "CameraMinZoomDistance", "DevEnableMouseLock", "RespawnLocation",
                      "ReplicationFocus"}))
    return true;
  // Once the value is known to be userdata, one of these weaker fields will do. Name is left out
  // because every Instance has it.
  if (ev.IsUserdata &&
      ev.HasAnyField({"Character", "DisplayName", "Backpack", "Team", "TeamColor"}))
    return true;
  // Without the userdata flag two names are needed, and one must come from the second list. Name
  // with Team counts 2 and passes; Name alone counts 1 and fails; Name with TeamColor counts 2 but
  // fails the second test.
  return ev.CountFields({"Character", "DisplayName", "Backpack", "Team", "TeamColor", "Name"}) >=
             2 &&
         ev.HasAnyField({"Character", "Backpack", "Team", "DisplayName"});
}

bool DetectRobloxHumanoid(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"TakeDamage", "ChangeState", "GetState", "EquipTool", "UnequipTools",
                       "ApplyDescription", "GetAppliedDescription", "AddAccessory",
                       "RemoveAccessories", "GetAccessories", "BuildRigFromAttachments",
                       "SetStateEnabled", "GetStateEnabled"}))
    return true;
  if (ev.HasAnyField({"WalkSpeed", "JumpPower", "JumpHeight", "UseJumpPower", "HipHeight",
                      "MoveDirection", "FloorMaterial", "RigType", "SeatPart", "PlatformStand",
                      "AutoRotate", "HealthDisplayType", "HealthDisplayDistance",
                      "NameDisplayDistance", "MoveToFinished"}))
    return true;
  // Health and its companions are also common in script-made tables, so a single one counts only
  // for userdata.
  if (ev.IsUserdata && ev.HasAnyField({"Health", "MaxHealth", "RootPart", "Died"})) return true;
  // Otherwise Health must appear with a second humanoid field: Health and Sit pass, Health alone
  // does not.
  return ev.HasField("Health") && ev.HasAnyField({"MaxHealth", "Died", "RootPart", "Sit", "Jump"});
}

// One listed name is enough, with no userdata test. CFrame is deliberately no evidence here, since
// parts have it too; a parameter showing only CFrame is not taken for a camera.
bool DetectRobloxCamera(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"WorldToScreenPoint", "WorldToViewportPoint", "ScreenPointToRay",
                          "ViewportPointToRay", "GetPartsObscuringTarget", "ZoomToExtents",
                          "GetRenderCFrame"}) ||
         ev.HasAnyField({"FieldOfView", "DiagonalFieldOfView", "MaxAxisFieldOfView", "ViewportSize",
                         "CameraType", "CameraSubject", "NearPlaneZ"});
}

// Members of the server side and of the client side count alike, so one use from either end
// decides.
bool DetectRobloxRemoteEvent(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"FireServer", "FireClient", "FireAllClients"}) ||
         ev.HasAnyField({"OnServerEvent", "OnClientEvent"});
}

bool DetectRobloxRemoteFunction(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"InvokeServer", "InvokeClient"}) ||
         ev.HasAnyField({"OnServerInvoke", "OnClientInvoke"});
}

bool DetectRobloxProximityPrompt(const ParamEvidence& ev) {
  return ev.HasAnyField({"ActionText", "ObjectText", "HoldDuration", "MaxActivationDistance",
                         "KeyboardKeyCode", "GamepadKeyCode", "RequiresLineOfSight",
                         "PromptButtonHoldBegan", "PromptButtonHoldEnded"});
}

bool DetectRobloxSound(const ParamEvidence& ev) {
  if (ev.HasAnyField({"SoundId", "TimeLength", "PlaybackSpeed", "PlaybackLoudness",
                      "RollOffMaxDistance", "RollOffMinDistance", "RollOffMode", "SoundGroup",
                      "PlayOnRemove"}))
    return true;
  // Play, Stop and Pause are shared with tweens and other playable objects, so a playback method
  // needs a sound field beside it. Play with Volume matches; Play alone leaves the question to
  // later rules.
  return ev.HasAnyMethod({"Play", "Stop", "Pause", "Resume"}) &&
         ev.HasAnyField({"Volume", "Looped", "IsPlaying", "IsLoaded", "TimePosition"});
}

bool DetectRobloxParticleEmitter(const ParamEvidence& ev) {
  if (ev.HasAnyField({"SpreadAngle", "LightEmission", "LightInfluence", "Squash"})) return true;
  // Emit is a plausible name for a script's own event object, so it counts only together with an
  // emitter field.
  return ev.HasMethod("Emit") && ev.HasAnyField({"Enabled", "Rate", "Lifetime"});
}

// Play and Stop are not used as evidence, because they do not tell a track from a sound or a
// tween.
bool DetectRobloxAnimationTrack(const ParamEvidence& ev) {
  return ev.HasAnyMethod(
             {"AdjustSpeed", "AdjustWeight", "GetTimeOfKeyframe", "GetMarkerReachedSignal"}) ||
         ev.HasAnyField({"WeightCurrent", "WeightTarget", "KeyframeReached"});
}

bool DetectRobloxAnimator(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"LoadAnimation", "GetPlayingAnimationTracks", "StepAnimations"}) ||
         ev.HasField("AnimationPlayed");
}

bool DetectRobloxTween(const ParamEvidence& ev) {
  if (ev.HasAnyField({"PlaybackState", "TweenInfo"})) return true;
  // All three conditions must hold: Completed and the playback methods are each too general alone,
  // and a script table could carry both, hence the userdata test.
  return ev.IsUserdata && ev.HasField("Completed") && ev.HasAnyMethod({"Play", "Cancel", "Pause"});
}

bool DetectRobloxTool(const ParamEvidence& ev) {
  if (ev.HasAnyField({"Grip", "GripPos", "GripForward", "GripRight", "GripUp", "RequiresHandle",
                      "CanBeDropped", "ToolTip"}))
    return true;
  // Both events are required here; one alone is not enough.
  return ev.HasField("Equipped") && ev.HasField("Unequipped");
}

// The answer is the common base class: these names show a GUI element but not reliably which kind.
bool DetectRobloxGuiObject(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"TweenSize", "TweenPosition", "TweenSizeAndPosition"}) ||
         ev.HasAnyField({"BackgroundColor3", "BackgroundTransparency", "BorderColor3",
                         "BorderSizePixel", "ClipsDescendants", "LayoutOrder", "SizeConstraint",
                         "AbsoluteSize", "AbsolutePosition", "AbsoluteRotation", "AnchorPoint",
                         "MouseButton1Click", "MouseButton1Down", "MouseButton1Up", "MouseEnter",
                         "MouseLeave"});
}

bool DetectRobloxModel(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"SetPrimaryPartCFrame", "GetPrimaryPartCFrame", "GetBoundingBox",
                       "GetExtentsSize", "ScaleTo", "GetScale", "TranslateBy",
                       "AddPersistentPlayer", "RemovePersistentPlayer"}))
    return true;
  if (ev.HasAnyField({"PrimaryPart", "WorldPivot", "ModelStreamingMode"})) return true;
  // Parts can be pivoted as well, so pivot methods suggest a model only when no part field
  // contradicts them. A userdata value that calls PivotTo and uses Anchored fails here and is then
  // matched by the BasePart rule.
  return ev.IsUserdata && ev.HasAnyMethod({"PivotTo", "GetPivot"}) &&
         !ev.HasAnyField({"Anchored", "CanCollide", "Transparency"});
}

bool DetectRobloxBasePart(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"ApplyImpulse", "ApplyImpulseAtPosition", "ApplyAngularImpulse", "GetMass",
                       "GetConnectedParts", "GetTouchingParts", "GetJoints", "BreakJoints",
                       "MakeJoints", "CanCollideWith", "SetNetworkOwner", "GetNetworkOwner",
                       "SetNetworkOwnershipAuto", "GetVelocityAtPosition", "SubtractAsync",
                       "UnionAsync", "IntersectAsync"}))
    return true;
  if (ev.HasAnyField({"Anchored",
                      "CanCollide",
                      "CanTouch",
                      "CanQuery",
                      "Massless",
                      "AssemblyLinearVelocity",
                      "AssemblyAngularVelocity",
                      "AssemblyMass",
                      "AssemblyCenterOfMass",
                      "BrickColor",
                      "Reflectance",
                      "CastShadow",
                      "CollisionGroup",
                      "CustomPhysicalProperties",
                      "RootPriority",
                      "Touched",
                      "TouchEnded",
                      "TopSurface",
                      "BottomSurface",
                      "MaterialVariant"}))
    return true;
  // For userdata, a placement field and a physical or visual one together are enough, for example
  // Position with Color.
  if (ev.IsUserdata && ev.HasAnyField({"CFrame", "Position"}) &&
      ev.HasAnyField({"Size", "Transparency", "Material", "Color", "Orientation"}))
    return true;
  // Without the userdata flag the test is stricter: Position no longer stands in for CFrame, and
  // Color and Orientation no longer count, since ordinary tables often hold such names.
  return ev.HasField("CFrame") && ev.HasAnyField({"Size", "Transparency", "Material"});
}

bool DetectRobloxCFrame(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"ToWorldSpace", "ToObjectSpace", "PointToWorldSpace", "PointToObjectSpace",
                       "VectorToWorldSpace", "VectorToObjectSpace", "ToEulerAnglesXYZ",
                       "ToEulerAnglesYXZ", "ToOrientation", "ToAxisAngle", "Orthonormalize",
                       "GetComponents"}))
    return true;
  if (ev.HasAnyField({"LookVector", "RightVector", "UpVector", "XVector", "YVector", "ZVector"}))
    return true;
  // Inverse alone could belong to a script's own matrix object, so it needs userdata and a
  // component field.
  return ev.IsUserdata && ev.HasMethod("Inverse") &&
         ev.HasAnyField({"Position", "Rotation", "X", "Y", "Z"});
}

bool DetectRobloxColor3(const ParamEvidence& ev) {
  if (ev.HasAnyMethod({"ToHSV", "ToHex"})) return true;
  const int rgb = ev.CountFields({"R", "G", "B"});
  // A plain table needs all three channels; userdata needs two. R and G give a count of 2, which
  // matches only with the userdata flag.
  return rgb == 3 || (ev.IsUserdata && rgb >= 2);
}

bool DetectRobloxUDim2(const ParamEvidence& ev) {
  return ev.IsUserdata && ev.HasField("Width") && ev.HasField("Height") &&
         ev.HasAnyField({"X", "Y"});
}

bool DetectRobloxUDim(const ParamEvidence& ev) {
  return ev.IsUserdata && ev.HasField("Scale") && ev.HasField("Offset");
}

// Instance and Position must both appear with a third hit field. No userdata flag is needed, as
// the combination is distinctive enough.
bool DetectRobloxRaycastResult(const ParamEvidence& ev) {
  return ev.HasField("Instance") && ev.HasField("Position") &&
         ev.HasAnyField({"Normal", "Distance", "Material"});
}

bool DetectRobloxRandom(const ParamEvidence& ev) {
  return ev.HasAnyMethod({"NextNumber", "NextInteger", "NextUnitVector"});
}

bool DetectRobloxRBXScriptSignal(const ParamEvidence& ev) {
  if (ev.HasMethod("ConnectParallel")) return true;
  if (ev.IsUserdata && ev.HasAnyMethod({"Connect", "Once", "Wait"})) return true;
  // Signal objects written in Luau often share one of these methods, so without the userdata flag
  // two different ones are required: Connect with Wait passes, Connect alone does not.
  return ev.CountMethods({"Connect", "Once", "Wait"}) >= 2;
}

// Disconnect is the precondition; Connected or the userdata flag then confirms it.
bool DetectRobloxRBXScriptConnection(const ParamEvidence& ev) {
  if (!ev.HasMethod("Disconnect")) return false;
  return ev.HasField("Connected") || ev.IsUserdata;
}

// The most general class rule, tried last by detectRobloxParamTypeWithDump: it shows that the
// value is some Instance without telling which class.
bool DetectRobloxInstance(const ParamEvidence& ev) {
  for (const std::string& m : ev.MethodsCalled)
    if (IsRobloxInstanceMethod(m)) return true;
  if (ev.HasAnyField({"ClassName", "Archivable", "Destroying", "AncestryChanged", "ChildAdded",
                      "ChildRemoved", "DescendantAdded", "DescendantRemoving", "AttributeChanged"}))
    return true;
  // Name and Parent are ordinary table keys too, so the pair counts only for userdata.
  return ev.IsUserdata && ev.HasField("Name") && ev.HasField("Parent");
}

// The first step that answers wins, so the order of steps is part of the result: explicit guards,
// class rules, datatype rules, the dump, then plain Instance. dump may be null, which skips the
// dump's own detection.
std::string detectRobloxParamTypeWithDump(const ParamEvidence& ev, const RobloxAPI* dump) {
  // Every rule below needs a guard, a field or a method: a parameter showing none has no type.
  if (ev.IsAGuards.empty() && ev.TypeofGuards.empty() && ev.FieldsRead.empty() &&
      ev.FieldsWritten.empty() && ev.MethodsCalled.empty()) {
    return std::string();
  }
  if (ev.IsAGuards.size() == 1) {
    const std::string& cls = *ev.IsAGuards.begin();
    // A guard naming an unrecognised class does not end the search; the rules below still run on
    // the remaining evidence.
    if (isRobloxClassNameWithDump(dump, cls)) return cls;
  }
  // A typeof guard of a datatype settles it; one of Instance still lets the class rules decide.
  const std::string typeofName = DetectRobloxFromTypeofGuard(ev);
  if (!typeofName.empty() && typeofName != "Instance") return typeofName;

  using Rule = bool (*)(const ParamEvidence&);
  struct Named {
    const char* name;
    Rule holds;
  };
  // Order matters, as the first rule that holds gives the name. A parameter using WalkSpeed and
  // LoadAnimation satisfies both Humanoid and Animator and is answered Humanoid. A new rule must
  // be placed with regard to the names it shares with its neighbours.
  static constexpr Named kClassRules[] = {
      {"Player", DetectRobloxPlayer},
      {"Humanoid", DetectRobloxHumanoid},
      {"Camera", DetectRobloxCamera},
      {"RemoteEvent", DetectRobloxRemoteEvent},
      {"RemoteFunction", DetectRobloxRemoteFunction},
      {"ProximityPrompt", DetectRobloxProximityPrompt},
      {"Sound", DetectRobloxSound},
      {"ParticleEmitter", DetectRobloxParticleEmitter},
      {"AnimationTrack", DetectRobloxAnimationTrack},
      {"Animator", DetectRobloxAnimator},
      {"Tween", DetectRobloxTween},
      {"Tool", DetectRobloxTool},
      {"GuiObject", DetectRobloxGuiObject},
      {"Model", DetectRobloxModel},
      {"BasePart", DetectRobloxBasePart},
  };
  // Also first match wins: userdata calling both Wait and Disconnect satisfies the last two rules
  // and is answered RBXScriptSignal.
  static constexpr Named kDatatypeRules[] = {
      {"CFrame", DetectRobloxCFrame},
      {"Color3", DetectRobloxColor3},
      {"UDim2", DetectRobloxUDim2},
      {"UDim", DetectRobloxUDim},
      {"RaycastResult", DetectRobloxRaycastResult},
      {"Random", DetectRobloxRandom},
      {"RBXScriptSignal", DetectRobloxRBXScriptSignal},
      {"RBXScriptConnection", DetectRobloxRBXScriptConnection},
  };
  for (const Named& r : kClassRules)
    if (r.holds(ev)) return r.name;
  // typeofName is now either empty or "Instance", as other names have returned. A value proven to
  // be an Instance cannot be a datatype, so these rules are skipped; otherwise userdata calling
  // Wait could be named a signal.
  if (typeofName.empty())
    for (const Named& r : kDatatypeRules)
      if (r.holds(ev)) return r.name;
  // The dump is asked only after the rules above have failed, so it can add classes they do not
  // cover but cannot override them.
  if (dump) {
    std::string cls = dump->DetectClassFromEvidence(ev);
    if (!cls.empty()) return cls;
  }
  // Instance comes after the dump because it would hide any more exact class found there. The
  // typeof guard suffices even when no member use supports it.
  if (typeofName == "Instance" || DetectRobloxInstance(ev)) return "Instance";
  return std::string();
}

// Runs the same chain with the default dump, for callers that have none of their own to pass.
std::string DetectRobloxParamType(const ParamEvidence& ev) {
  return detectRobloxParamTypeWithDump(ev, DefaultRobloxAPIDump());
}

}  // namespace decompiler
