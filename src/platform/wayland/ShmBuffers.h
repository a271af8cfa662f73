#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <functional>
#include <memory>

struct wl_buffer;
struct wl_shm;

// Two wl_shm buffers drawn in turn. A buffer the compositor still reads from (not
// yet released) is never drawn into; one of an old size goes when it comes back.
class ShmBuffers {
public:
    struct Buffer {
        ShmBuffers* owner = nullptr;
        wl_buffer* buffer = nullptr;
        void* data = nullptr;
        size_t bytes = 0;
        QImage image; // over `data`, premultiplied ARGB as wl_shm's ARGB8888
        bool busy = false;
        bool stale = false; // of an old size: destroyed on release
        ~Buffer();
    };

    explicit ShmBuffers(wl_shm* shm) : m_shm(shm) {}
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;
    ~ShmBuffers();

    // A free buffer of `size` pixels, marked busy once attached; null while both
    // are held or where shared memory fails.
    Buffer* take(QSize size);
    void attached(Buffer* b) { b->busy = true; }
    bool hasFree() const;
    // Runs when the compositor gives a buffer back.
    std::function<void()> onRelease;

private:
    static void released(void* data, wl_buffer*);
    std::unique_ptr<Buffer> make(QSize size);

    wl_shm* m_shm;
    std::array<std::unique_ptr<Buffer>, 2> m_buffers;
    QSize m_size;
};
