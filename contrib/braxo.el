;;; braxo.el --- format SALT scripts with braxo  -*- lexical-binding: t -*-
;; M-x braxo-format-buffer replaces the buffer with the settled form (what braxo --check
;; accepts) only when braxo succeeds; otherwise the buffer stays as it was and braxo's message
;; is shown. braxo writes DOS text, so the buffer is then saved with CR-LF line ends.

(defvar braxo-options nil
  "Options for braxo, as on its command line: for example (\"-I2\" \"-C33\" \"--spaces\").")

(defun braxo-format-buffer ()
  "Format the current buffer with braxo, keeping it unchanged if braxo fails."
  (interactive)
  (let ((out (generate-new-buffer " *braxo-out*"))
        (err (make-temp-file "braxo-err")))
    (unwind-protect
        (let ((status (apply #'call-process-region (point-min) (point-max) "braxo" nil (list out err) nil
                              "--quiet" "--settle"
                              (append braxo-options
                                      (and buffer-file-name
                                           (list "--stdin-name" (file-name-nondirectory buffer-file-name)))))))
          (if (not (eql status 0))
              (message "braxo failed (status %s): %s" status
                       (with-temp-buffer
                         (insert-file-contents err)
                         ;; braxo's own line says what and where; the classic message stands before it.
                         (goto-char (point-min))
                         (if (re-search-forward "^braxo: .*$" nil t)
                             (match-string 0)
                           (string-trim (replace-regexp-in-string "\a" "" (buffer-string))))))
            (with-current-buffer out
              (goto-char (point-min))
              (while (search-forward "\r\n" nil t) (replace-match "\n")))
            (replace-buffer-contents out)
            (set-buffer-file-coding-system
             (coding-system-change-eol-conversion buffer-file-coding-system 'dos))))
      (kill-buffer out)
      (delete-file err))))

(provide 'braxo)
;;; braxo.el ends here
