/*
 * Hands out shared-memory images to draw into and recycles them as the compositor lets go of them.
 * A caller takes a buffer, paints its image, attaches it to a surface and calls attached(), which
 * sets busy. The release event clears busy and then runs onRelease, where a caller that got null
 * from take() can try again. Memory is allocated only when take() finds an empty slot.
 */
#include "platform/wayland/ShmBuffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

ShmBuffers::Buffer::~Buffer() {
    // The image wraps the mapping without owning it, so it goes before munmap.
    image = QImage();
    if (buffer)
        wl_buffer_destroy(buffer);
    if (data)
        munmap(data, bytes);
}

ShmBuffers::~ShmBuffers() {
    // Buffers the compositor still holds go with it; it keeps its own mapping.
    for (auto& b : m_buffers)
        b.reset();
}

void ShmBuffers::released(void* data, wl_buffer*) {
    auto* b = static_cast<Buffer*>(data);
    // Read before the loop below, which may destroy b.
    ShmBuffers* owner = b->owner;
    b->busy = false;
    if (b->stale) {
        for (auto& slot : owner->m_buffers) {
            if (slot.get() == b)
                slot.reset();
        }
    }
    if (owner->onRelease)
        owner->onRelease();
}

bool ShmBuffers::hasFree() const {
    for (const auto& b : m_buffers) {
        if (!b || !b->busy)
            return true;
    }
    return false;
}

ShmBuffers::Buffer* ShmBuffers::take(QSize size) {
    if (size != m_size) {
        m_size = size;
        for (auto& b : m_buffers) {
            // A stale buffer keeps its slot until released, so with both busy at a resize take()
            // returns null.
            if (b && b->busy)
                b->stale = true;
            else
                b.reset();
        }
    }
    for (auto& b : m_buffers) {
        if (b && !b->busy && !b->stale)
            return b.get();
    }
    for (auto& b : m_buffers) {
        if (!b) {
            b = make(size);
            return b.get();
        }
    }
    return nullptr;
}

std::unique_ptr<ShmBuffers::Buffer> ShmBuffers::make(QSize size) {
    // Four bytes a pixel: 300 x 200 gives a stride of 1200 and 240000 bytes.
    const int stride = size.width() * 4;
    const size_t bytes = size_t(stride) * size.height();
    const int fd = memfd_create("tiklo-panel", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    void* data = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0)
        data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The compositor may map it while we draw; sealing the size keeps it valid.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(bytes));
    auto b = std::make_unique<Buffer>();
    b->owner = this;
    b->data = data;
    b->bytes = bytes;
    b->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                          WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and our mapping outlasts the descriptor.
    wl_shm_pool_destroy(pool);
    close(fd);
    static constexpr wl_buffer_listener listener{&ShmBuffers::released};
    wl_buffer_add_listener(b->buffer, &listener, b.get());
    b->image = QImage(static_cast<uchar*>(data), size.width(), size.height(), stride,
                      QImage::Format_ARGB32_Premultiplied);
    return b;
}
