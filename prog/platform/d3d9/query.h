// Queries: occlusion counts (OpenGL sample queries) and events (fences), polled without waiting.
#pragma once

#include "include/d3d9.h"
#include "refcount.h"

#include <epoxy/gl.h>

namespace d3d9gl {

class Device;

// Holds an internal reference on its device for its whole life. An occlusion query uses query_,
// other types use fence_, and the unused one stays zero.
class Query final : public IDirect3DQuery9, public RefCounted {
public:
  Query(Device &device, D3DQUERYTYPE type);
  ~Query() override;
  D3D9GL_REFCOUNT_METHODS
  D3DQUERYTYPE GetType() override { return type_; }
  DWORD GetDataSize() override;
  HRESULT Issue(DWORD flags) override;
  HRESULT GetData(void *data, DWORD size, DWORD flags) override;

private:
  Device &device_;
  D3DQUERYTYPE type_;
  GLuint query_ = 0;
  GLsync fence_ = nullptr;
  // BUILDING occurs only for occlusion queries, between begin and end.
  enum { IDLE, BUILDING, ISSUED } phase_ = IDLE;
};

}
