#pragma once

#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>

// Runs the work on the program's thread pool; its result, or what it threw, is in the future.
template<typename T>
std::future<T> onPool(std::function<T()> work)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}
