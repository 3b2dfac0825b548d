#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"

namespace Engine {

class Transform;

// Builds one object entry of a scene or a template, with its components and children, into
// `world` under `parent`. `out` is the object made, set even when a later step fails so the
// caller can take it back.
bool BuildObject(World& world, const Json& j, Transform* parent, LoadContext& ctx, Object*& out, int depth);
// The same straight from a cooked form's entry: the same objects, settings and errors.
bool BuildObject(World& world, CookedValue j, Transform* parent, LoadContext& ctx, Object*& out, int depth);
// The tree of a template, resolving its references against its own root. A template that is
// already being built further out is a cycle, named in the error.
bool BuildFromTemplate(World& world, const Prefab& prefab, Transform* parent, LoadContext& outer,
                       Object*& out, int depth);
// The library's words for a JSON value it could not convert, without its internal code.
std::string JsonComplaint(const Json::exception& e);

} // namespace Engine
