/*
 * Implements queries over OpenGL sample queries for occlusion and fence syncs for the other types.
 * Issue moves phase_ from IDLE through BUILDING to ISSUED, and GetData reads it to decide whether
 * there is anything to poll. A finished result leaves the phase at ISSUED, so it can be read
 * repeatedly until the next Issue.
 */
#include "query.h"

#include "device.h"

namespace d3d9gl {

Query::Query(Device &device, D3DQUERYTYPE type) : device_(device), type_(type)
{
  device_.addInternal();
  if (type_ == D3DQUERYTYPE_OCCLUSION)
    glGenQueries(1, &query_);
}

Query::~Query()
{
  if (query_)
    glDeleteQueries(1, &query_);
  if (fence_)
    glDeleteSync(fence_);
  // Comes last, so the OpenGL deletes run while the query still holds its reference to the device.
  device_.releaseInternal();
}

DWORD Query::GetDataSize() { return type_ == D3DQUERYTYPE_OCCLUSION ? sizeof(DWORD) : sizeof(BOOL); }

HRESULT Query::Issue(DWORD flags)
{
  if (type_ == D3DQUERYTYPE_OCCLUSION) {
    if (flags & D3DISSUE_BEGIN) {
      // OpenGL allows one active query per target, so a restart first closes the open one; its
      // count is discarded.
      if (phase_ == BUILDING)
        glEndQuery(GL_SAMPLES_PASSED);
      glBeginQuery(GL_SAMPLES_PASSED, query_);
      phase_ = BUILDING;
    } else if (flags & D3DISSUE_END) {
      if (phase_ != BUILDING) // an end without begin counts nothing
        glBeginQuery(GL_SAMPLES_PASSED, query_);
      glEndQuery(GL_SAMPLES_PASSED);
      phase_ = ISSUED;
    }
    return D3D_OK;
  }
  if (!(flags & D3DISSUE_END))
    return D3DERR_INVALIDCALL;
  if (fence_)
    glDeleteSync(fence_);
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  phase_ = ISSUED;
  return D3D_OK;
}

HRESULT Query::GetData(void *data, DWORD size, DWORD flags)
{
  if (device_.isLost())
    return D3DERR_DEVICELOST;
  if (phase_ == BUILDING)
    return D3DERR_INVALIDCALL;
  if (phase_ == IDLE) {
    if (data && size >= GetDataSize())
      *static_cast<DWORD *>(data) = 0;
    return D3D_OK;
  }
  // Without a flush the commands may sit unsent, and polling could keep returning S_FALSE.
  if (flags & D3DGETDATA_FLUSH)
    glFlush();
  // Polled, never waited for.
  if (type_ == D3DQUERYTYPE_OCCLUSION) {
    GLuint ready = 0;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (!ready)
      return S_FALSE;
    GLuint samples = 0;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
    // A null or undersized buffer is left unwritten, yet the call still succeeds.
    if (data && size >= sizeof(DWORD))
      *static_cast<DWORD *>(data) = samples;
    return D3D_OK;
  }
  GLint status = GL_UNSIGNALED;
  glGetSynciv(fence_, GL_SYNC_STATUS, 1, nullptr, &status);
  if (status != GL_SIGNALED)
    return S_FALSE;
  if (data && size >= sizeof(BOOL))
    *static_cast<BOOL *>(data) = 1;
  return D3D_OK;
}

}
