/*
 * Keeps one flag pointer per thread; each scope saves the previous pointer and restores it, so
 * nested scopes unwind in order.
 */
#include "mime/RunFlag.h"

namespace tallow::mime {
namespace {

thread_local const std::atomic<uint8_t>* t_runFlag = nullptr;

}  // namespace

RunFlagScope::RunFlagScope(const std::atomic<uint8_t>& flag) : m_previous(t_runFlag) { t_runFlag = &flag; }

RunFlagScope::~RunFlagScope() { t_runFlag = m_previous; }

bool StopRequested() { return t_runFlag != nullptr && t_runFlag->load(std::memory_order_relaxed) == 0; }

}  // namespace tallow::mime
