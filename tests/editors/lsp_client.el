;;; lsp_client.el --- eglot against braxo --lsp (run by lsp_test.sh in a folder of fixtures)  -*- lexical-binding: t -*-
(package-initialize)
(require 'eglot)
(require 'flymake)
(define-derived-mode salt-mode prog-mode "SALT")
(defvar braxo-failed nil)
(defun braxo-fail (what)
  (message "FAIL: %s" what)
  (setq braxo-failed t))

(defun braxo-attach (name &optional coding)
  (let ((coding-system-for-read coding))
    (find-file name))
  (salt-mode)
  (eglot '(salt-mode) (cons 'transient default-directory) 'eglot-lsp-server
         (list (getenv "BRAXO") "--lsp") "salt")
  (unless (eglot-current-server) (braxo-fail (concat name ": the server did not start"))))

(defun braxo-done ()
  (save-buffer)
  (let ((server (eglot-current-server)))
    (kill-buffer)
    (when server (eglot-shutdown server))))

(dolist (case '(("crlf.slt") ("lf.slt") ("cp437.slt" . cp437-dos)))
  (braxo-attach (car case) (cdr case))
  (eglot-format-buffer)
  (braxo-done))

;; Lines 3 and 4 only.
(braxo-attach "range.slt")
(eglot-format (progn (goto-char (point-min)) (forward-line 2) (point))
              (progn (forward-line 1) (line-end-position)))
(braxo-done)

;; A refused script: its diagnostic on line 3, and formatting leaves the buffer alone.
(braxo-attach "refused.slt")
(let ((n 0))
  (while (and (< n 100) (null (flymake-diagnostics)))
    (accept-process-output nil 0.05)
    (setq n (1+ n))))
(let* ((d (car (flymake-diagnostics)))
       ;; eglot puts the diagnostic's source before its words
       (got (and d (format "%d %s\n" (line-number-at-pos (flymake-diagnostic-beg d))
                           (replace-regexp-in-string "\\`braxo: " "" (flymake-diagnostic-text d))))))
  (with-temp-file "diagnostic.got"
    (when got (insert got))))
(eglot-format-buffer)
(when (buffer-modified-p) (braxo-fail "refused.slt: the buffer was changed"))
(braxo-done)
(kill-emacs (if braxo-failed 1 0))
